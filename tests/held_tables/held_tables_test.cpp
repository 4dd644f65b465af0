// A script that closes the table its routine is working with, for each
// routine that keeps a table across a script or a hook: the close is
// refused with a runtime error naming the table and the routine, the script
// goes on with its next line, and the routine ends as it would have without
// that line (the same lines, the same books).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "accounting/ledger_checker.h"
#include "accounting/ledger_folder.h"
#include "dbf/workareas.h"
#include "held_tables.h"
#include "kit/scripted_user.h"
#include "runner/keyed_store.h"
#include "runner/script_runner.h"
#include "sales/annulment.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "told_failures.h"
#include "work_lines_fixture.h"
#include "xbase/functions.h"
#include "xbase/keys.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace heldtest {

namespace {
// A function-local static, so the registered LGETPASSUPP and set_approval_script share one string
// whatever order the test's files are initialised in.
std::string& approval_script() {
  static std::string lines;
  return lines;
}
}  // namespace

// LGETPASSUPP runs the current approval script, if there is one, through EJECUTAR under the name
// ZQHELD, then returns logical true, so the approval is granted after the script has run.
void register_supervisor_stand_in() {
  xb::register_function("LGETPASSUPP", [](xb::Args&) {
    if (!approval_script().empty()) runner::EJECUTAR("ZQHELD", xb::Value::str(approval_script()));
    return xb::Value::logical(true);
  });
}

// An empty string turns the script off: LGETPASSUPP then only returns true.
void set_approval_script(const std::string& lines) { approval_script() = lines; }

}  // namespace heldtest

namespace {

using ledgertest::LedgerFolder;
using ledgertest::Line;
using xb::Value;

// What a refused close tells: the table, then the routine that holds it.
bool refused(const std::vector<std::string>& told, const std::string& table, const std::string& routine) {
  // A refused close matches when a told text starts with "La tabla <table> (" and also contains
  // "está en uso por <routine>:".
  for (const std::string& t : told)
    if (t.rfind("La tabla " + table + " (", 0) == 0 && t.find("está en uso por " + routine + ":") != std::string::npos)
      return true;
  return false;
}

// Each text ends with a newline, so the failure output shows one message per line.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t + "\n";
  return out;
}

Line line(const std::string& code, double amount, const std::string& aplica = " ") {
  Line l;
  l.code = code;
  l.amount = amount;
  l.aplica = aplica;
  return l;
}

// Each case writes one hook file into a fresh LedgerFolder, and the refusal is expected from
// ZQCON43 whichever hook tried the close.
TEST(HeldTables, APostingHookCannotCloseTheRunsTablesAndTheVoucherPostsWhole) {
  const struct {
    const char* hook;
    const char* table;
  } cases[] = {
      {"ZQintec", "PENDIENTE"},
      {"ZQintei", "PENDIENTE"},
      {"ZQintei", "TRACON"},
      {"ZQintei", "DAACON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hook) + " closes " + c.table);
    LedgerFolder f;
    for (const char* code : {"1.1.10.05", "4.1.35.05"}) f.add_account_with_groups(code);
    // The bank line feeds the sub-ledger hook ZQintei.
    f.add_voucher({line("1.1.10.05", 250.40, "B"), line("4.1.35.05", -250.40)});
    // The file name is the hook's name in upper case, and its one line ends in CRLF; trunc
    // replaces whatever an earlier case wrote.
    std::ofstream("PRUEBA/" + xb::upper_text(c.hook), std::ios::binary | std::ios::trunc)
        << c.table << "->(DBCLOSEAREA())\r\n";
    f.post();
    EXPECT_TRUE(refused(f.messages(), c.table, "ZQCON43")) << joined(f.messages());
    // The refusal must be the only message: the voucher posts with no other complaint.
    EXPECT_EQ(f.messages().size(), 1u) << joined(f.messages());
    EXPECT_EQ(f.codes_in("EMP/ZQTRACON.01"), (std::vector<std::string>{"1.1.10.05", "4.1.35.05"}));
    EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
    // 250.40 is 25040 cents; the "1." and "4." prefixes check that the group totals got the same
    // amount.
    EXPECT_EQ(f.debits("1.1.10.05"), 25040);
    EXPECT_EQ(f.debits("1."), 25040);
    EXPECT_EQ(f.credits("4.1.35.05"), 25040);
    EXPECT_EQ(f.credits("4."), 25040);
    EXPECT_TRUE(ledgertest::check_ledger("EMP/", {}).empty());
  }
}

class HeldSalesLines : public salestest::WorkLinesTest {};

TEST_F(HeldSalesLines, TheLineScriptCannotCloseTheWorkTableAndTheLineIsSaved) {
  std::ofstream(folder.file("PRUEBA/zqRenglo"), std::ios::binary) << "BUFFER->(DBCLOSEAREA())\r\n";
  work_table({{"A002", 1, 300}});
  sales::total_work_lines();
  xb::set_var("XNO_PARTE", Value::str("A001"));
  // TVALFAC accepts the item, then TVALCANFAC accepts price and quantity once the last key is
  // Enter.
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("XPRECIO", Value::num(100, 17, 2));
  xb::set_var("XCANTIDAD", Value::num(2, 14, 2));
  xb::set_last_key(xb::K_ENTER);
  ASSERT_TRUE(sales::TVALCANFAC());
  // Made just before the save, so only what GRABAITEMFAC tells is counted.
  ToldFailures told;
  EXPECT_TRUE(sales::GRABAITEMFAC());
  EXPECT_TRUE(refused(told.texts, "BUFFER", "GRABAITEMFAC")) << told.all();
  EXPECT_EQ(told.texts.size(), 1u) << told.all();
  // The new line is 2 × 100 = 200, so the document totals 300 + 200.
  EXPECT_EQ(lines(), (std::vector<std::string>{"A002 1.00 300.00 A", "A001 2.00 200.00 A"}));
  // 500 at 19 %.
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 500);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 95);
}

TEST_F(HeldSalesLines, TheSupervisorsApprovalCannotCloseTheWorkTableOfAnAnnulment) {
  work_table({{"A001", 1, 300}, {"A002", 2, 100}});
  xb::declare_public("LPTOVTA", Value::logical(true), true);
  declared_.push_back("LPTOVTA");
  runner::ESTATICA("Anulada", Value::logical(false));
  // Set before ANULAFAC, so the approval it asks for runs the close against BUFFER.
  heldtest::set_approval_script("BUFFER->(DBCLOSEAREA())\r\n");
  ToldFailures told;
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("Seguro desea anular Factura ?").press("&Si");
  const bool annulled = sales::ANULAFAC(true);
  // Cleared before any assertion, so a failing ASSERT cannot leave the script behind for later
  // calls to LGETPASSUPP.
  heldtest::set_approval_script("");
  EXPECT_TRUE(annulled);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(refused(told.texts, "BUFFER", "ANULAFAC")) << told.all();
  EXPECT_EQ(told.texts.size(), 1u) << told.all();
  // The lines gave way to the one annulled line.
  ASSERT_NE(sales::work_lines(), nullptr);
  std::vector<std::string> items;
  dbf::WorkArea& b = *sales::work_lines();
  // Deleted rows are skipped; only the live rows count as the table's lines.
  for (b.go_top(); !b.eof(); b.skip(1))
    if (!b.deleted()) items.push_back(xb::rtrim_text(b.get(b.field_index("NO_PARTE")).s()));
  EXPECT_EQ(items, (std::vector<std::string>{"ANULADA"}));
  EXPECT_TRUE(runner::ESTATICA("Anulada").l());
}

}  // namespace
