// The department card's dialog and commission table on the sample company:
// ZQINCGES through ZQGETGES as a user fills it, NEW_DPTO from a document,
// the account checks, and "Tabla de Comisiones" with its memory file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "cards/cards_company_test.h"
#include "cards/commission_table.h"
#include "cards/department_cards.h"
#include "common/company_folder.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class DepartmentCardsTest : public cardstest::CardsCompanyTest {
 protected:
  void SetUp() override {
    CardsCompanyTest::SetUp();
    ASSERT_TRUE(common::ZQABRE());
  }

  // The card of kind + code in MAESTRO: its APU_DAA, or -1 when missing.
  int card_record(const std::string& kind_and_code) {
    dbf::WorkArea& m = *dbf::workareas().area_with_alias("MAESTRO");
    dbf::AreaSelect here(dbf::workareas(), m.number());
    m.clear_filter();
    m.set_order(1);
    if (!m.seek(Value::str(kind_and_code), false)) return -1;
    return static_cast<int>(m.get(m.field_index("APU_DAA")).n());
  }
};

// Entry fields of the card's layout, by its row order.
constexpr int kAccount = 2001, kKey = 2002, kNit = 2007, kTable = 2018, kGlobal = 2019, kPayable = 2020;

// A salesperson filled in the dialog: the table's editor opens when its
// name is left, the card and its payable card are written.
TEST_F(DepartmentCardsTest, ASalespersonFilledInTheDialogIsWritten) {
  xb::declare_public("M_APLICA", Value::str("V"), true);
  kit::ScriptedUser user;
  user.on("ZQGETGES")
      .see("Creación de Ficha")
      .set(kAccount, "5.1.05.06")
      .set(kKey, "00012")
      .set(kTable, "NORTE")
      .set(kGlobal, "3.25")
      .set(kPayable, "2.2.05.05")
      .press("&Aceptar");
  user.on("DEFINE_TABLA").see("Tabla de Comisiones").see("%Comis.").set(101, "4.5").set(107, "1").press(" &Ok ");
  EXPECT_TRUE(cards::ZQINCGES());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(card_record("V5.1.05.0600012"), 2) << "after the sample's salesperson";
  EXPECT_EQ(card_record("P2.2.05.0500012"), 3) << "after the sample's two suppliers";
  const cards::CommissionRates rates = cards::read_commission_table("NORTE");
  EXPECT_EQ(rates[1], 4.5) << "the row of price A is COMI_1";
  EXPECT_EQ(rates[6], 1.0) << "the last row is the unregistered items' COMI_6";
  EXPECT_EQ(rates[0], 0.0);
}

// The account checks: a group code, an account the chart lacks, an empty
// linked account (allowed) and a detail account.
TEST_F(DepartmentCardsTest, TheCardsAccountsMustBeDetailAccountsOfTheChart) {
  const struct {
    const char* expression;
    const char* value;
    bool valid;
    size_t told;
  } cases[] = {{"EVALGES2()", "5.1.05.", false, 1},
               {"EVALGES2()", "9.9.99.99", false, 1},
               {"EVALGES2()", "", false, 0},
               {"EVALGES2()", "5.1.05.06", true, 0},
               {"Empty(MCCC) .OR. EVALGES2(\"MCCC\")", "", true, 0},
               {"Empty(MCCC) .OR. EVALGES2(\"MCCC\")", "2.2.05.", false, 1},
               {"Empty(MCCC) .OR. EVALGES2(\"MCCC\")", "2.2.05.05", true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " " + c.value);
    messages.clear();
    xb::declare_public("MCODCONT", Value::str(xb::padr_text(c.value, 15)), true);
    xb::declare_public("MCCC", Value::str(xb::padr_text(c.value, 15)), true);
    EXPECT_EQ(xb::eval(c.expression).l(), c.valid);
    EXPECT_EQ(messages.size(), c.told);
  }
}

// The table's name stays a plain file name of the company folder; a name
// the editor saves is read back the same, and a missing table reads 0.
TEST_F(DepartmentCardsTest, ATableNameIsAPlainNameAndItsFileKeepsTheRates) {
  for (const char* bad : {"../SAL", "A/B", "NUEVETEXT", "DOS PAL"}) {
    SCOPED_TRACE(bad);
    messages.clear();
    xb::declare_public("MTABLA", Value::str(bad), true);
    EXPECT_FALSE(cards::TABLACOMIS());
    EXPECT_EQ(messages.size(), 1u);
  }
  xb::declare_public("MTABLA", Value::str("        "), true);
  EXPECT_TRUE(cards::TABLACOMIS()) << "a blank name: no table";
  EXPECT_EQ(cards::read_commission_table("NADA"), cards::CommissionRates{});
  ASSERT_TRUE(cards::write_commission_table("sur", {1, 2, 3, 4, 5, 6.125, 7}));
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/SUR.MEM")));
  EXPECT_EQ(cards::read_commission_table("SUR"), (cards::CommissionRates{1, 2, 3, 4, 5, 6.13, 7}));
  // The editor shows what the file holds and leaves it as it was when
  // closed without " &Ok ".
  kit::ScriptedUser user;
  user.on("DEFINE_TABLA").set(102, "9").close();
  EXPECT_FALSE(cards::DEFINE_TABLA("SUR"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(cards::read_commission_table("SUR")[2], 3.0);
}

// A table never takes the name of a memory file the program or a company
// keeps: the invoices' number memory stays as it was, and so does any other
// memory file that holds more than the seven rates.
TEST_F(DepartmentCardsTest, ATableNeverTakesTheNameOfAMemoryFileTheProgramKeeps) {
  xb::write_mem_file(folder.file("PRUEBA/NUMFAC.MEM"), {{"XNUMERO", Value::str("00000007")}});
  xb::write_mem_file(folder.file("PRUEBA/OTRO.MEM"), {{"XNUMERO", Value::str("00000003")}});
  const auto bytes = [&](const char* file) {
    std::string b;
    EXPECT_TRUE(xb::read_whole_file(folder.file(file), b));
    return b;
  };
  const std::string invoices = bytes("PRUEBA/NUMFAC.MEM");
  for (const char* kept : {"NUMFAC", "numpto", "NUMCMP", "ZQDOCUM", "OTRO"}) {
    SCOPED_TRACE(kept);
    messages.clear();
    xb::declare_public("MTABLA", Value::str(kept), true);
    EXPECT_FALSE(cards::TABLACOMIS());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(xb::call_function("DEFINE_TABLA", {Value::str(kept)}).l());
  }
  EXPECT_EQ(bytes("PRUEBA/NUMFAC.MEM"), invoices);
  // A commission table already there is the salesperson's to edit.
  ASSERT_TRUE(cards::write_commission_table("NORTE", {1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(cards::table_name_problem("norte"), "");
}

// A table's file may hold anything: only its rates COMI_0 .. COMI_6 are
// read, and no other name in it reaches the program's variables, also
// when the editor shows it.
TEST_F(DepartmentCardsTest, ATablesFileGivesItsRatesAndNothingElse) {
  const Value folder_before = xb::get_var("G_CAMINO");
  xb::write_mem_file(cards::commission_table_path("OTRA"),
                     {{"COMI_1", Value::num(2.5, 5, 2)},
                      {"G_CAMINO", Value::str("/tmp/")},
                      {"COMI_9", Value::num(9, 5, 2)},
                      {"XINTRUSO", Value::str("si")},
                      {"COMI_3", Value::str("tres")}});
  EXPECT_EQ(cards::read_commission_table("OTRA"), (cards::CommissionRates{0, 2.5, 0, 0, 0, 0, 0}));
  kit::ScriptedUser user;
  user.on("DEFINE_TABLA").see("Tabla de Comisiones").close();
  EXPECT_FALSE(cards::DEFINE_TABLA("OTRA"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("G_CAMINO").s(), folder_before.s());
  EXPECT_FALSE(xb::var_exists("XINTRUSO"));
  EXPECT_FALSE(xb::var_exists("COMI_9"));
}

}  // namespace
