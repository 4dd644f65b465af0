#include "accounting/chart_add.h"

#include <gtest/gtest.h>

#include "accounting/balance_append.h"
#include "accounting/chart_of_accounts.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"

namespace ledgertest {

void prepare_chart(LedgerFolder&) {
  dbf::Table::create("EMP/ZQNOM.DBF", {{"NOMBRE", 'C', 25, 0, 0}, {"CODIGO", 'C', 20, 0, 0}, {"APL", 'C', 1, 0, 0}});
  // The balance bag the chart opens with exists already, as in a company.
  dbf::workareas().select(0);
  ASSERT_TRUE(accounting::open_current_balances("DAACON"));
  dbf::workareas().close_all();
}

bool open_chart() {
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  w.select(0);
  dbf::WorkArea& m = w.open("EMP/ZQMAE.DBF", "MAESTRO", {true});
  m.order_list_add("EMP/ZQMAEX1.CDX");
  m.set_order(1);
  w.select(0);
  w.open("EMP/ZQNOM.DBF", "NOMBRE", {true});
  if (!accounting::open_current_balances("DAACON")) return false;
  w.select(m.number());
  return true;
}

void add_in_chart(const std::string& code, const std::string& name, std::vector<std::string>& told) {
  if (!open_chart()) return;
  // A failed write is told through the error handler (what the test
  // installed); a refusal in a message the user accepts. A run that goes
  // through shows none, and that expectation is left unmet.
  kit::ScriptedUser user;
  user.on("FICHACON").set(11, code).set(13, name).press("&Aceptar");
  user.on("MSGSTOP").call([&told](kit::WindowView& v) { told.push_back(v.describe()); }).press("&Aceptar");
  accounting::ZQINCCON();
  EXPECT_EQ(user.failures().size(), user.pending()) << user.report();
  EXPECT_LE(user.pending(), 1u) << user.report();
}

}  // namespace ledgertest
