// Voucher running totals through adding, changing and removing lines.
#include "common/running_totals.h"
#include "company_folder.h"
#include "dbf/table.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class RunningTotals : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    dbf::Table::create("buffer.dbf", {{"TIPO", 'C', 2}, {"MONTO", 'N', 14, 2}});
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    w = &dbf::workareas().open("buffer.dbf", "BUFFER", o);
    xb::declare_public("XDEBITO", Value::num(0), true);
    xb::declare_public("XCREDITO", Value::num(0), true);
  }
  // Stores the line as the voucher dialogs do: ZQTRS before a change of an
  // existing line, ZQTSU after it is stored.
  void store(uint32_t recno, const char* tipo, double monto) {
    if (recno) {
      w->go_to(recno);
      xb::call_function("ZQTRS");
    } else {
      EXPECT_TRUE(w->append_blank());
    }
    w->put(0, Value::str(tipo));
    w->put(1, Value::num(monto));
    w->commit();
    xb::call_function("ZQTSU");
  }
  void remove(uint32_t recno) {
    w->go_to(recno);
    xb::call_function("ZQTRS");
    w->delete_record();
  }
  static double debit() { return xb::get_var("XDEBITO").n(); }
  static double credit() { return xb::get_var("XCREDITO").n(); }
  dbf::WorkArea* w = nullptr;
};

TEST_F(RunningTotals, AddChangeAndDeleteKeepTheTotalsOfEveryVoucherKind) {
  for (const char* apl : {"CON", "TCO", "BAN"}) {
    SCOPED_TRACE(apl);
    xb::declare_public("XAPL", Value::str(apl), true);
    xb::declare_public("XDEBITO", Value::num(0), true);
    xb::declare_public("XCREDITO", Value::num(0), true);
    w->zap();
    store(0, "NT", 100);
    store(0, "NT", -40);
    EXPECT_DOUBLE_EQ(debit(), 100);
    EXPECT_DOUBLE_EQ(credit(), -40);
    store(2, "NT", -50);  // changed
    EXPECT_DOUBLE_EQ(credit(), -50);
    store(1, "NT", -10);  // a debit turned credit
    EXPECT_DOUBLE_EQ(debit(), 0);
    EXPECT_DOUBLE_EQ(credit(), -60);
    remove(2);
    EXPECT_DOUBLE_EQ(credit(), -10);
  }
}

TEST_F(RunningTotals, BankLinesOfTypeANeverCountAndOtherVouchersKeepNoTotals) {
  xb::declare_public("XAPL", Value::str("BAN"), true);
  store(0, "A", 30);
  EXPECT_DOUBLE_EQ(debit(), 0);
  store(0, "CH", 70);
  store(1, "A", 45);  // changing the "A" line takes nothing out
  EXPECT_DOUBLE_EQ(debit(), 70);
  remove(1);
  EXPECT_DOUBLE_EQ(debit(), 70);
  store(1, "CH", 5);  // a line that becomes counted is counted from then on
  EXPECT_DOUBLE_EQ(debit(), 75);
  xb::declare_public("XAPL", Value::str("INV"), true);
  store(0, "NT", 999);
  EXPECT_DOUBLE_EQ(debit(), 75);
}

TEST_F(RunningTotals, TotalsRowPutsEachFigureInItsColumn) {
  xb::declare_public("LIN", Value::integer(12), true);
  xb::declare_public("XDEBITO", Value::num(1500.5), true);
  xb::declare_public("XCREDITO", Value::num(-1500.25), true);
  const std::string row = common::totals_row();
  ASSERT_EQ(row.size(), 78u);
  EXPECT_EQ(row.substr(7, 3), " 12");
  EXPECT_EQ(row.substr(15, 17), "          1500.50");
  EXPECT_EQ(row.substr(38, 17), "         -1500.25");
  EXPECT_EQ(row.substr(61, 17), "             0.25");
}

TEST_F(RunningTotals, ExistingMovementAsksModifyOrDeleteOnlyWhenChangesAreAllowed) {
  xb::declare_public("_MODELI", Value::logical(true), true);
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("Movimiento ya existe").press("&Eliminar");
  EXPECT_EQ(xb::call_function("ZQMODELI").n(), 2);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("RESPU").n(), 2);
  xb::declare_public("_MODELI", Value::logical(false), true);
  kit::clear_keys();
  EXPECT_EQ(common::ZQMODELI(), 0);
  EXPECT_EQ(xb::get_var("RESPU").n(), 0);
  EXPECT_EQ(kit::take_key(), std::optional<int>(kit::K_ESC));
  EXPECT_EQ(kit::take_key(), std::nullopt);
}

}  // namespace
