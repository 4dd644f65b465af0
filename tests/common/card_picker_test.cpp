// F4 on a receivable card field opens the card picker over F4DIREC, which
// is created empty when missing; a choice writes the card's control
// account and keeps its directory key.
#include "common/card_picker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/core_tables.h"
#include "company_folder.h"
#include "forms/prompt_dialog.h"
#include "kit/scripted_user.h"
#include "test_png.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// The third-party pick list: the program's own when it is there (the user
// presses its buttons), else a stand-in that answers the same way on the
// row the picker placed.
struct PartyList {
  static inline bool choose = false;
  static inline std::vector<std::string> offered;  // CLAVE of every row shown
  static inline std::string start;                 // CLAVE of the row it opened on
  static bool standin() {
    static const bool registered = xb::register_function("EDITORVSDIR", [](xb::Args&) {
      record();
      if (choose) xb::set_var("TECLA", xb::get_var("SALIDA"));
      xb::set_var("LCANCSELE", Value::logical(!choose));
      return Value();
    });
    return registered;
  }
  static void record() {
    dbf::WorkArea& w = *dbf::workareas().current();
    const uint32_t here = w.recno();
    start = w.eof() ? std::string() : w.get(w.field_index("CLAVE")).s();
    for (w.go_top(); !w.eof(); w.skip(1)) offered.push_back(w.get(w.field_index("CLAVE")).s());
    w.go_to(here);
  }
  void next(kit::ScriptedUser& user, bool take) {
    choose = take;
    offered.clear();
    if (!standin())
      user.on_title("Seleccione un dato")
          .call([](kit::WindowView&) { record(); })
          .check_layout()
          .png(commontest::png_path(take ? "card_picker.png" : "card_picker_empty.png"))
          .press(take ? "&Seleccionar" : "&Cancelar");
  }
};

class CardPicker : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("_FORM", Value::array(std::vector<Value>{}), true);
    ASSERT_TRUE(common::ZQABRE());
    for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
             {"SALIDA", Value::str("\r")}, {"YA_HELP", Value::logical(false)}, {"G_APL", Value::str("COB")},
             {"XCTA_CXC", Value::str(std::string(15, ' '))}})
      xb::declare_public(name, v, true);
  }
  // F4 in a prompt field of the variable, the list answered as told.
  void f4_in_prompt(bool take) {
    kit::ScriptedUser user;
    user.on("LEER_DATOS").keys("{F4}").press("C&ontinuar");
    list.next(user, take);  // the list opens inside the prompt
    EXPECT_TRUE(common::LEER_DATOS(
        Value::array({Value::array({Value::str("Cuenta por cobrar:"), Value::str("XCTA_CXC")})}), "Cartera"));
    EXPECT_TRUE(user.done()) << user.report();
  }
  PartyList list;
};

TEST_F(CardPicker, TheLookupTableIsCreatedEmptyAndAChoiceWritesTheControlAccount) {
  ASSERT_FALSE(std::filesystem::exists("PRUEBA/F4DIREC.DBF"));
  f4_in_prompt(false);
  EXPECT_TRUE(std::filesystem::exists("PRUEBA/F4DIREC.DBF"));
  EXPECT_TRUE(std::filesystem::exists("PRUEBA/F4DIRECX1.CDX"));
  EXPECT_TRUE(PartyList::offered.empty());
  EXPECT_EQ(xb::get_var("XCTA_CXC").s(), std::string(15, ' '));
  EXPECT_EQ(dbf::workareas().find_alias("F4DIREC"), 0);  // closed again

  // The refresh of the lists fills it: one customer and one supplier.
  {
    const int n = common::open_card_lookup_table();
    dbf::WorkArea& w = *dbf::workareas().area(n);
    EXPECT_EQ(w.order_count(), 4);
    for (const auto& row : std::vector<std::vector<const char*>>{{"C", "1.1.00.00", "00001", "OTRO CLIENTE"},
                                                                 {"C", "1.3.05.05", "00012", "CLIENTE DE PRUEBA LTDA"},
                                                                 {"P", "2.2.05.05", "00013", "PROVEEDOR DE PRUEBA"}}) {
      EXPECT_TRUE(w.append_blank());
      for (int f = 0; f < 4; ++f) w.put(f, Value::str(row[static_cast<size_t>(f)]));
      w.flush_record();
    }
    dbf::workareas().close(n);
  }
  // Nothing typed: the list opens on its first card, which is chosen.
  f4_in_prompt(true);
  EXPECT_EQ(PartyList::offered, (std::vector<std::string>{"00001", "00012"}));  // receivables only
  EXPECT_EQ(PartyList::start, "00001");
  // The card's code typed: the list opens on it.
  xb::set_var("XCTA_CXC", Value::str("1.3.05.0500012 "));
  f4_in_prompt(true);
  EXPECT_EQ(PartyList::start, "00012");
  EXPECT_EQ(xb::get_var("XCTA_CXC").s(), "1.3.05.05      ");
  EXPECT_EQ(xb::get_var("CCLVNEWEDVS").s(), "00012");
}

}  // namespace
