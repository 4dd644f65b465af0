// Keyboard macros: the document lines saved under a name come back into
// another document stamped with it; names typed by the user never form a
// path; copy and paste of field values.
#include "macros/keyboard_macros.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_png.h"
#include "company_folder.h"
#include "dbf/table.h"
#include "kit/scripted_user.h"
#include "kit/text_screen.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class Macros : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    dbf::Table::create("BUFPRUEB.DBF", {{"NO_PARTE", 'C', 15}, {"CANTIDAD", 'N', 10, 2}, {"COSTO_TOT", 'N', 14, 2},
                                        {"PROV_CLI", 'C', 5}, {"TIPO", 'C', 2}, {"NUMERO", 'C', 8},
                                        {"FECHA_TRA", 'D', 8}, {"BULTOS", 'N', 5}});
    dbf::OpenOptions o;
    o.new_area = true;
    buffer_ = &dbf::workareas().open("BUFPRUEB.DBF", "BUFFER", o);
    // An item whose period balance gives a unit cost of 1000 / (12 - 2).
    dbf::Table::create("ITEMS.DBF", {{"NO_PARTE", 'C', 15}, {"NOMBRE", 'C', 30}});
    dbf::WorkArea& items = dbf::workareas().open("ITEMS.DBF", "DFAINV", o);
    items.order_create("ITEMS.CDX", "NO_PARTE", "NO_PARTE", "", false);
    EXPECT_TRUE(items.append_blank());
    items.put(0, Value::str("TORNILLO"));
    items.flush_record();
    dbf::Table::create("BALANCE.DBF", {{"ENTRA_ACT", 'N', 14, 3}, {"SALID_ACT", 'N', 14, 3}, {"COSTO_ACT", 'N', 16, 2}});
    dbf::WorkArea& balance = dbf::workareas().open("BALANCE.DBF", "DAAINV", o);
    EXPECT_TRUE(balance.append_blank());
    balance.put(0, Value::integer(12));
    balance.put(1, Value::integer(2));
    balance.put(2, Value::integer(1000));
    balance.flush_record();
  }
  void add_line(const char* item, double qty, int packages) {
    EXPECT_TRUE(buffer_->append_blank());
    buffer_->put(0, Value::str(item));
    buffer_->put(1, Value::num(qty, -1, 2));
    buffer_->put(3, Value::str("OLD00"));
    buffer_->put(7, Value::integer(packages));
    buffer_->flush_record();
  }
  std::string field(const char* name) {
    const Value v = buffer_->get(buffer_->field_index(name));
    if (v.is_num()) return xb::alltrim_text(xb::call_function("STR", {v, Value::integer(10), Value::integer(2)}).s());
    if (v.is_date()) return xb::rtrim_text(xb::day_to_dtos(v.d()));
    return xb::rtrim_text(v.s());
  }
  dbf::WorkArea* buffer_ = nullptr;
};

TEST(MacroNames, OnlyLettersDigitsAndUnderscore) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"FACTURA1", true}, {"a_b", true}, {"", false}, {"NUEVE_CAR", false}, {"A.MC", false},
               {"..", false},      {"A/B", false}, {"A\\B", false}, {"C:X", false}, {"MAÑANA", false}, {"UNO DOS", false}};
  for (const Case& c : cases) EXPECT_EQ(common::is_macro_name(c.name), c.ok) << c.name;
}

TEST_F(Macros, SavedLinesComeBackStampedWithTheNewDocument) {
  add_line("TORNILLO", 3, 0);
  add_line("TUERCA", 5, 2);
  ASSERT_TRUE(common::save_macro("pedido"));
  EXPECT_TRUE(std::filesystem::exists("PRUEBA/PEDIDO.MC"));
  for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
           {"XPROV_CLI", Value::str("00012")}, {"XTIPO", Value::str("AL")}, {"XNUMERO", Value::str("00000077")},
           {"XEMISION", Value::date(xb::ymd_to_day(2025, 3, 4))}, {"XAPL", Value::str("ALB")}})
    xb::declare_public(name, v, true);
  long added = 0;
  ASSERT_TRUE(common::include_macro("PEDIDO", "TORNILLO", added));
  EXPECT_EQ(added, 2);
  ASSERT_EQ(buffer_->record_count(), 4u);
  // The first two lines are untouched; the two included carry the new
  // document, the item's unit cost and at least one package.
  const char* expected[][8] = {
      {"TORNILLO", "3.00", "0.00", "OLD00", "", "", "", "0.00"},
      {"TUERCA", "5.00", "0.00", "OLD00", "", "", "", "2.00"},
      {"TORNILLO", "3.00", "100.00", "00012", "AL", "00000077", "20250304", "1.00"},
      {"TUERCA", "5.00", "100.00", "00012", "AL", "00000077", "20250304", "2.00"},
  };
  const char* names[] = {"NO_PARTE", "CANTIDAD", "COSTO_TOT", "PROV_CLI", "TIPO", "NUMERO", "FECHA_TRA", "BULTOS"};
  for (uint32_t r = 1; r <= 4; ++r) {
    buffer_->go_to(r);
    for (int f = 0; f < 8; ++f) EXPECT_EQ(field(names[f]), expected[r - 1][f]) << "line " << r << " " << names[f];
  }
  EXPECT_FALSE(common::include_macro("NOHAY", "TORNILLO", added));
  EXPECT_FALSE(common::include_macro("../ZQMAE", "TORNILLO", added));
}

TEST_F(Macros, TheSaveKeyAsksAgainUntilTheNameIsSafe) {
  add_line("TORNILLO", 1, 0);
  kit::ScriptedUser user;
  user.on("LEER_DATOS").see("Nombre de la Macro que desea GUARDAR :").set(101, "../ZQ").press("C&ontinuar");
  user.on("MSGSTOP").see("El nombre de la macro sólo admite letras, números y \"_\" (hasta 8).").press("Aceptar");
  user.on("LEER_DATOS").set(101, "MI_MAC").press("C&ontinuar");
  xb::call_function("SAL_MAC", {Value::str("X"), Value::integer(1), Value::str("MENUH")});
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(std::filesystem::exists("PRUEBA/MI_MAC.MC"));
  EXPECT_FALSE(std::filesystem::exists("ZQ.MC"));
  // On any other field the key does nothing.
  xb::call_function("SAL_MAC", {Value::str("X"), Value::integer(1), Value::str("XNO_PARTE")});
}

TEST_F(Macros, AnIncludedMacroShowsTheLastPageOfLinesAndTypesEscAndI) {
  add_line("TORNILLO", 3, 0);
  add_line("TUERCA", 5, 2);
  ASSERT_TRUE(common::save_macro("PEDIDO"));
  add_line("ARANDELA", 1, 0);
  add_line("CLAVO", 2, 0);
  xb::declare_public("NUME_LINEA", Value::integer(4), true);
  xb::declare_public("XNO_PARTE", Value::str("TORNILLO"), true);
  for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
           {"XPROV_CLI", Value::str("00012")}, {"XTIPO", Value::str("AL")}, {"XNUMERO", Value::str("00000078")},
           {"XEMISION", Value::date(xb::ymd_to_day(2025, 3, 5))}, {"XAPL", Value::str("FAC")}})
    xb::declare_public(name, v, true);
  xb::clear_typeahead();
  kit::ScriptedUser user;
  user.on("LEER_DATOS").see("Nombre de la Macro que desea INCLUIR :").set(101, "pedido").press("C&ontinuar");
  xb::call_function("REC_MAC", {Value::str("X"), Value::integer(0), Value::str("XNO_PARTE")});
  ASSERT_TRUE(user.done()) << user.report();
  ASSERT_EQ(buffer_->record_count(), 6u);
  // Six lines, four to a page: the second page holds lines 5 and 6, the
  // two included, with the item's unit cost.
  std::string screen;
  for (int r = 0; r < kit::TextScreen::kRows; ++r) screen += kit::text_screen().row_utf8(r) + "\n";
  EXPECT_NE(screen.find("gina 2 de 2"), std::string::npos) << screen;  // the screen reads UTF-8
  EXPECT_NE(screen.find("   5  TORNILLO"), std::string::npos) << screen;
  EXPECT_NE(screen.find("   6  TUERCA"), std::string::npos) << screen;
  EXPECT_NE(screen.find("100.00"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("ARANDELA"), std::string::npos) << screen;
  EXPECT_TRUE(kit::text_screen().save_png(commontest::png_path("macro_ultima_pagina.png")));
  std::string typed;
  for (int k = 0; xb::take_key(k);) typed += static_cast<char>(k);
  EXPECT_EQ(typed, "\x1BI");
  xb::declare_public("NUME_LINEA", Value(), true);
}

TEST(Clipboard, FieldValuesAsText) {
  struct Case {
    Value v;
    const char* text;
  } cases[] = {{Value::str("  ABC  "), "ABC"},
               {Value::num(12.5, -1, 2), "12.50"},
               {Value::integer(7), "7"},
               {Value::date(xb::ymd_to_day(2025, 12, 1)), "01-12-2025"}};
  for (const Case& c : cases) EXPECT_EQ(common::clipboard_text(c.v), c.text);
  xb::declare_public("XREF", Value::str(" FV-12 "), true);
  xb::call_function("ZQCOPY", {Value::str("X"), Value::integer(0), Value::str("xref")});
  EXPECT_EQ(xb::get_var("CLIPBOARD").s(), "FV-12");
  xb::clear_typeahead();
  xb::call_function("ZQPONER", {Value::str("X"), Value::integer(0), Value::str("OTRA")});
  std::string typed;
  for (int k = 0; xb::take_key(k);) typed += static_cast<char>(k);
  EXPECT_EQ(typed, "FV-12");
}

TEST_F(Macros, TheItemsTextIsTypedLineByLineOrOneLineWithTheCode) {
  dbf::workareas().close(dbf::workareas().find_alias("DFAINV"));
  dbf::Table::create("ITEMTXT.DBF", {{"NO_PARTE", 'C', 15}, {"TEXTO", 'M', 10}});
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& items = dbf::workareas().open("ITEMTXT.DBF", "DFAINV", o);
  items.order_create("ITEMTXT.CDX", "NO_PARTE", "NO_PARTE", "", false);
  EXPECT_TRUE(items.append_blank());
  items.put(0, Value::str("TORNILLO"));
  items.put(1, Value::memo("ACERO INOXIDABLE\r\nCABEZA HEXAGONAL"));
  items.commit();
  auto typed = [] {
    std::vector<int> keys;
    for (int k = 0; xb::take_key(k);) keys.push_back(k);
    return keys;
  };
  auto line = [](const std::string& text) {
    std::vector<int> keys{xb::K_HOME, xb::K_CTRL_Y};
    for (unsigned char c : text) keys.push_back(c);
    return keys;
  };
  struct Case {
    const char* item;
    const char* number;  // "" no dialog expected
    std::vector<int> keys;
  } cases[] = {
      {"TORNILLO", "2", line("CABEZA HEXAGONAL" + std::string(24, ' ') + " TORNILLO" + std::string(7, ' '))},
      {"TORNILLO", "0", [&] {
         auto k = line("ACERO INOXIDABLE");
         auto k2 = line("CABEZA HEXAGONAL");
         k.insert(k.end(), k2.begin(), k2.end());
         return k;
       }()},
      {"NOEXISTE", "", {}},
      {"", "", {}},  // an empty code is no item
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + "/" + c.number);
    std::string code = c.item;
    code.resize(15, ' ');
    xb::declare_public("XNO_PARTE", Value::str(code), true);
    xb::clear_typeahead();
    kit::ScriptedUser user;
    if (*c.number)
      user.on("LEER_DATOS").see("Número de Línea del Detalle que desea INCLUIR :").set(101, c.number).press("C&ontinuar");
    xb::call_function("REC_MEMO", {Value::str("X"), Value::integer(0), Value::str("XNO_PARTE")});
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(typed(), c.keys);
    if (*c.number) {
      EXPECT_EQ(xb::get_var("CLIPBOARD").s(), code);
    }
  }
}

}  // namespace
