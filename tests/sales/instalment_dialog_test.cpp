// The instalment dialog as a user works it: the series built and accepted
// with the interest account written back, a grid edit that must leave the
// capitals summing to the amount financed, a cancel that drops the plan, a
// down payment paid in the payment form, incomplete data, and a changed
// document's plan taken from its conversion rows.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "sales/instalment_dialog.h"
#include "sales/instalments.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Day number of a calendar date as the dates module counts them, so due dates compare as plain
// integers.
int32_t day(int y, int m, int d) { return xb::ymd_to_day(y, m, d); }

// Cents as the plain two-place text a grid cell takes, with no thousands separator: 10348 gives
// "103.48".
std::string amount(sales::Cents c) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(c) / 100);
  return text;
}

// An amount as the dialog shows it: "1,039.25".
std::string shown(sales::Cents c) {
  // TRANSFORM pads its result to the picture's width, so the text is trimmed before it is matched
  // against what the dialog shows.
  const Value v = xb::call_function(
      "TRANSFORM", {Value::num(static_cast<double>(c) / 100, 17, 2), Value::str("99,999,999,999.99")});
  return xb::alltrim_text(v.s());
}

// Each test starts from a company folder and the public variables the dialog reads; a prompt the
// scripted user has no step for is recorded in unexpected.
class InstalmentDialog : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    // Dialogs with no scripted step are collected here rather than answered, so a test sees them
    // as failures.
    kit::set_unattended_handler([this](const std::string& d) { unexpected.push_back(d); });
    // 1100 less 100 withheld: 1000 to pay in instalments.
    const std::pair<const char*, Value> vars[] = {
        {"XTIPO", Value::str("FL")},           {"XNUMERO", Value::str("00000007")},
        {"XEMISION", Value::date(day(2026, 1, 31))},
        {"XTOTAL_FAC", Value::num(1100, 14, 2)}, {"XRETEFAVOR", Value::num(60, 14, 2)},
        {"XRETIVA", Value::num(30, 14, 2)},    {"XRETICA", Value::num(10, 14, 2)},
        {"NCUOTAINIC", Value::num(0, 14, 2)},  {"MODIFICA", Value::logical(false)},
        {"VTIPO", Value::str("  ")},           {"VNUMERO", Value::str("        ")},
        {"LVTAPLAZOS", Value::logical(true)},  {"LHAYSERIE", Value::logical(false)},
        {"XNUMGIRO", Value::num(1)},           {"XINTERES", Value::num(0)},
        {"MDP_VENTA", Value::str("00101")}};
    // Declared public so the dialog finds them by name; the names are kept so TearDown releases
    // exactly these.
    for (const auto& [name, v] : vars) {
      xb::declare_public(name, v, true);
      names.push_back(name);
    }
  }
  void TearDown() override {
    for (const char* n : names) xb::release_var(n);
    // ASERIE is not among the declared names but is released too, so no series carries over into
    // the next test.
    xb::release_var("ASERIE");
    kit::set_unattended_handler(nullptr);
    CompanyTest::TearDown();
  }
  // Trimmed CTA_COBIN of the settings file's first record, or an empty string when that record
  // cannot be read.
  std::string settings_account() {
    auto t = dbf::Table::open(folder.file("PRUEBA/ZQWOR10.DBF"), true, true);
    std::string rec;
    if (!t->read_record(1, rec)) return {};
    return xb::alltrim_text(dbf::field_text(t->header(), rec.data(), "CTA_COBIN"));
  }

  std::vector<const char*> names;
  std::vector<std::string> unexpected;
};

// Twelve instalments on the 1000 financed give a level payment of 103.48 and 241.76 of interest,
// so the debt shown is 1,241.76; the first row is named L001/012.
TEST_F(InstalmentDialog, BuildsTheSeriesAndKeepsTheInterestAccount) {
  kit::ScriptedUser user;
  user.on("Dlg_Plazos")
      .see("1,000.00")
      .set(104, "12")
      .set(108, "4.2.10.10")
      .press("Generar Serie")
      .see("103.48")
      .see("241.76")
      .see("1,241.76")
      .see("L001/012")
      .press("Aceptar");
  EXPECT_TRUE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
  // The streamed message is only built when the check fails, so front() is read only when the
  // vector has an entry.
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  const sales::Series s = sales::current_series();
  ASSERT_EQ(s.size(), 12u);
  // 100000 cents is the whole 1000 financed; the first due date keeps the month end of the 31
  // January invoice.
  EXPECT_EQ(sales::sum_capital(s), 100000);
  EXPECT_EQ(s[0].due, day(2026, 2, 28));
  EXPECT_TRUE(xb::get_var("LHAYSERIE").l());
  EXPECT_DOUBLE_EQ(xb::get_var("XNUMGIRO").n(), 12);
  // Field 105 is never set here, yet the rate written back is 3.5, the one the series was built
  // with.
  EXPECT_DOUBLE_EQ(xb::get_var("XINTERES").n(), 3.5);
  EXPECT_DOUBLE_EQ(xb::get_var("NCUOTAINIC").n(), 0);
  EXPECT_EQ(settings_account(), "4.2.10.10");
}

// Every write to the settings file fails with ENOSPC: the dialog must still accept the plan, tell
// the user and leave the stored account unchanged.
TEST_F(InstalmentDialog, AnInterestAccountThatCannotBeWrittenIsTold) {
  EngineFaults::instance().write_fault = [](const std::string& path, uint64_t, size_t) {
    return path.find("ZQWOR10") != std::string::npos ? ENOSPC : 0;
  };
  ToldFailures told;
  kit::ScriptedUser user;
  user.on("Dlg_Plazos").set(104, "2").set(108, "4.2.10.10").press("Generar Serie").press("Aceptar");
  const bool accepted = sales::DLGVTAPLAZO();
  // Cleared as soon as the dialog returns, so only its writes meet the fault and settings_account
  // below reads the file normally.
  EngineFaults::instance().write_fault = nullptr;
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_NE(told.all().find("No se guardó la cuenta de intereses 4.2.10.10"), std::string::npos) << told.all();
  EXPECT_NE(settings_account(), "4.2.10.10");
}

// Three instalments at 2 % on 1000. Raising the first payment by 50 adds 50 to its capital, so the
// capitals pass 1000 and the first Aceptar is refused; taking 50 off the last capital balances
// them again.
TEST_F(InstalmentDialog, AGridEditMustLeaveTheCapitalsSummingToTheAmountFinanced) {
  sales::Series s = sales::build_series(3, 2, 1000, day(2026, 1, 31));
  const sales::Cents raise = 5000;  // 50 more on the first payment
  const std::string first_payment = amount(s[0].payment + raise);
  const std::string last_capital = amount(s[2].capital - raise);
  kit::ScriptedUser user;
  user.on("Dlg_Plazos")
      .set(104, "3")
      .set(105, "2")
      .set(108, "4.2.10.05")
      .press("Generar Serie")
      .edit_cell(150, 3, first_payment)
      .press("Aceptar")  // refused: the capitals pass the amount financed
      .grid_end(150)
      .edit_cell(150, 5, last_capital)
      .press("Aceptar");
  // The refusal comes as a message box with this title; it is answered once, for the first
  // Aceptar.
  user.on_title("Atención.....").see("suman").press("Aceptar");
  EXPECT_TRUE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
  const sales::Series saved = sales::current_series();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(sales::sum_capital(saved), 100000);
  EXPECT_EQ(saved[0].payment, s[0].payment + raise);
  EXPECT_EQ(saved[0].capital, s[0].capital + raise);
  // After both edits every row still pays exactly its interest plus its capital, and the last
  // leaves nothing owed.
  for (const sales::Instalment& t : saved) EXPECT_EQ(t.payment, t.interest + t.capital) << t.name;
  EXPECT_EQ(saved[2].remaining, 0);
}

// Cutting the first instalment's interest by 1.00 must lower the debt shown by the same 1.00; the
// plan is then cancelled, so the call returns false.
TEST_F(InstalmentDialog, ALowerInterestLowersTheDebtByTheDifference) {
  const sales::Series s = sales::build_series(3, 2, 1000, day(2026, 1, 31));
  const std::string debt = shown(100000 + sales::sum_interest(s) - 100);
  kit::ScriptedUser user;
  user.on("Dlg_Plazos")
      .set(104, "3")
      .set(105, "2")
      .press("Generar Serie")
      .edit_cell(150, 4, amount(s[0].interest - 100))
      .see(debt)
      .press("Cancelar");
  EXPECT_FALSE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
}

// A series built for three instalments no longer fits once the count becomes four; moving focus to
// field 105 lets the new count take effect before Aceptar is refused with "Genere la serie".
TEST_F(InstalmentDialog, AnotherNumberOfInstalmentsAsksForANewSeries) {
  kit::ScriptedUser user;
  user.on("Dlg_Plazos")
      .set(104, "3")
      .set(108, "4.2.10.05")
      .press("Generar Serie")
      .see("L001/003")
      .set(104, "4")
      .focus(105)
      .press("Aceptar")  // refused: no series for four instalments yet
      .press("Generar Serie")
      .see("L001/004")
      .press("Aceptar");
  user.on_title("Atención.....").see("Genere la serie").press("Aceptar");
  EXPECT_TRUE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(sales::current_series().size(), 4u);
}

// Cancelling after a series was generated clears both flags and leaves no series behind.
TEST_F(InstalmentDialog, CancelDropsThePlan) {
  kit::ScriptedUser user;
  user.on("Dlg_Plazos").set(104, "4").press("Generar Serie").press("Cancelar");
  EXPECT_FALSE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(xb::get_var("LVTAPLAZOS").l());
  EXPECT_FALSE(xb::get_var("LHAYSERIE").l());
  EXPECT_TRUE(sales::current_series().empty());
}

// 300 paid down leaves 700 to finance; the down payment then goes through the payment form, where
// 500 tendered against 300 writes two rows.
TEST_F(InstalmentDialog, ADownPaymentIsPaidInThePaymentForm) {
  kit::ScriptedUser user;
  user.on("Dlg_Plazos").set(102, "300").set(104, "2").set(108, "4.2.10.05").see("700.00").press("Generar Serie").press("Aceptar");
  user.on("Dlg_FormPag1").see("300.00").set(116, "500").press("200");
  EXPECT_TRUE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
  // The series finances only the 700 left after the down payment.
  EXPECT_DOUBLE_EQ(xb::get_var("NCUOTAINIC").n(), 300);
  EXPECT_EQ(sales::sum_capital(sales::current_series()), 70000);
  auto t = dbf::Table::open(folder.file("PRUEBA/00000001.001/temporpg.dbf"), true, true);
  EXPECT_EQ(t->record_count(), 2u);  // the cash and its change
}

// A down payment equal to the 1000 to pay leaves nothing to finance, so Generar Serie reports
// incomplete data instead of building a series.
TEST_F(InstalmentDialog, NothingLeftToFinanceIsIncompleteData) {
  kit::ScriptedUser user;
  user.on("Dlg_Plazos").set(102, "1000").press("Generar Serie").press("Cancelar");
  user.on_title("Atención..... Datos incompletos").see("Datos incompletos.").press("OK");
  EXPECT_FALSE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
}

// A changed invoice with a conversion row for FL 00000005 at 2.5 % over six instalments: the
// dialog opens with that plan already built, so Aceptar needs no Generar Serie.
TEST_F(InstalmentDialog, AChangedDocumentTakesItsPlanFromItsConversionRows) {
  {
    // Written and closed in its own block so the dialog opens the table itself and finds the
    // committed row.
    dbf::WorkArea& a =
        dbf::workareas().open(folder.file("PRUEBA/ZQPDTFIN.DBF"), "FIN", {true, false, false});
    ASSERT_TRUE(a.append_blank());
    a.put(a.field_index("TIPO"), Value::str("CA"));
    a.put(a.field_index("TPF"), Value::str("FL"));
    a.put(a.field_index("NUMFAC"), Value::str("00000005"));
    a.put(a.field_index("TASA"), Value::num(2.5, 6, 2));
    a.put(a.field_index("CUOTAS"), Value::num(6, 3, 0));
    a.commit();
    dbf::workareas().close(a.number());
  }
  xb::set_var("MODIFICA", Value::logical(true));
  xb::set_var("VTIPO", Value::str("FL"));
  xb::set_var("VNUMERO", Value::str("00000005"));
  // A down payment of 100 on a changed document makes the amount financed 900.
  xb::set_var("NCUOTAINIC", Value::num(100, 14, 2));
  kit::ScriptedUser user;
  user.on("Dlg_Plazos").see("900.00").see("L001/006").set(108, "4.2.10.05").press("Aceptar");
  user.on("Dlg_FormPag1").set(116, "100").press("200");
  EXPECT_TRUE(sales::DLGVTAPLAZO());
  EXPECT_TRUE(user.done()) << user.report();
  const sales::Series s = sales::current_series();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_DOUBLE_EQ(s[0].rate, 2.5);
  EXPECT_EQ(sales::sum_capital(s), 90000);
}

}  // namespace
