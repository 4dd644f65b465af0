// The chart tree's model: depths, entries placed under their groups at any
// depth, the node's own code, an account's movements after its opening
// balance in exact cents; read from a scratch company, a repeated card is
// reported once and shown once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "accounting/chart_tree.h"
#include "accounting/chart_tree_model.h"
#include "accounting/ledger_folder.h"
#include "dbf/workareas.h"
#include "kit/tree_view.h"

namespace {

using accounting::ChartEntry;

ChartEntry entry(const std::string& code) {
  ChartEntry e;
  e.code = code;
  e.name = "N" + code;
  e.depth = accounting::chart_depth(code);
  e.detail = code.back() != '.';
  return e;
}

// Each row, every node opened, as indent + code.
std::vector<std::string> shown(kit::TTreeView& t) {
  for (int r = 0; r < t.nCount(); ++r) t.Expand(r);
  std::vector<std::string> out;
  for (int r = 0; r < t.nCount(); ++r)
    out.push_back(std::string(t.GetLinkAt(r)->GetIndent(), '>') + accounting::node_code(t.GetLinkAt(r)));
  return out;
}

TEST(ChartTree, DepthCountsPointsAndADetailAccountGoesOneDeeper) {
  struct Case {
    const char* code;
    int depth;
  };
  for (const Case c : {Case{"1.", 1}, Case{"1.1.", 2}, Case{"1.1.05.", 3}, Case{"1.1.05.05", 4},
                       Case{"1105", 0}, Case{"1.1.05.05   ", 4}, Case{"1.2.3.4.5.6.7.8.9.1", 10}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(accounting::chart_depth(c.code), c.depth);
  }
}

TEST(ChartTree, EntriesNestUnderTheirGroupsAtEveryDepth) {
  struct Case {
    const char* what;
    std::vector<std::string> codes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"four nested", {"1.", "1.1.", "1.1.05.", "1.1.05.01"}, {">1.", ">>1.1.", ">>>1.1.05.", ">>>>1.1.05.01"}},
      {"siblings and a new class", {"1.", "1.1.", "1.1.05", "1.2.", "2.", "2.1."},
       {">1.", ">>1.1.", ">>>1.1.05", ">>1.2.", ">2.", ">>2.1."}},
      // Deeper than nine levels: still in the tree.
      {"ten levels", {"1.", "1.2.", "1.2.3.", "1.2.3.4.", "1.2.3.4.5.", "1.2.3.4.5.6.", "1.2.3.4.5.6.7.",
                      "1.2.3.4.5.6.7.8.", "1.2.3.4.5.6.7.8.9.", "1.2.3.4.5.6.7.8.9.1"},
       {">1.", ">>1.2.", ">>>1.2.3.", ">>>>1.2.3.4.", ">>>>>1.2.3.4.5.", ">>>>>>1.2.3.4.5.6.",
        ">>>>>>>1.2.3.4.5.6.7.", ">>>>>>>>1.2.3.4.5.6.7.8.", ">>>>>>>>>1.2.3.4.5.6.7.8.9.",
        ">>>>>>>>>>1.2.3.4.5.6.7.8.9.1"}},
      // A group missing from the chart: the account still shows, under
      // the nearest group above it, never under an earlier branch.
      {"missing group", {"1.", "1.1.", "1.1.05.", "2.", "2.1.05.01"}, {">1.", ">>1.1.", ">>>1.1.05.", ">2.", ">>2.1.05.01"}},
      {"code without points", {"1105", "1."}, {">1."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ChartEntry> entries;
    for (const auto& code : c.codes) entries.push_back(entry(code));
    kit::TTreeView tree;
    accounting::place_chart(tree, entries);
    tree.Init();
    EXPECT_EQ(shown(tree), c.rows);
  }
  // The detail account gets the ledger bitmap, groups the folders; the
  // node keeps its code whatever its text shows.
  kit::TTreeView tree;
  accounting::place_chart(tree, {entry("1."), entry("1.1.05.01")});
  tree.OpenAll();
  const kit::TTreeLink* leaf = tree.GetLinkAt(1);
  EXPECT_EQ(leaf->GetBitmap(), std::make_pair(3, 3));
  EXPECT_EQ(tree.GetLinkAt(0)->GetBitmap(), std::make_pair(2, 1));
  EXPECT_TRUE(accounting::node_is_detail(leaf));
  EXPECT_FALSE(accounting::node_is_detail(tree.GetLinkAt(0)));
  tree.Modify(1, "otro texto");
  EXPECT_EQ(accounting::node_code(tree.GetLinkAt(1)), "1.1.05.01");
}

TEST(ChartTree, MovementsRunFromTheOpeningBalanceInExactCents) {
  // 800 debited and 300 credited before: 500 at the opening.
  auto m = accounting::start_movements(80000, 50000);
  accounting::add_movement(m, {}, 20000);
  accounting::add_movement(m, {}, -5000);
  std::vector<accounting::Cents> balances;
  for (const auto& r : m.rows) balances.push_back(r.balance);
  EXPECT_EQ(balances, (std::vector<accounting::Cents>{50000, 70000, 65000}));
  EXPECT_EQ(m.rows[0].description, "SALDO ANTERIOR");
  EXPECT_EQ(m.rows[0].credit, 30000);
  EXPECT_EQ(m.debits, 80000 + 20000);
  EXPECT_EQ(m.credits, 30000 + 5000);
  EXPECT_EQ(m.rows[2].credit, 5000);
  // Amounts keep their cents and read as the ledger prints them.
  const struct {
    accounting::Cents cents;
    const char* text;
  } amounts[] = {{70000, "700.00"}, {123456789, "1,234,567.89"}, {5, "0.05"}, {0, "0.00"}, {-25050, "-250.50"}};
  for (const auto& a : amounts) {
    EXPECT_EQ(accounting::movement_amount(a.cents), std::string(21 - std::string(a.text).size(), ' ') + a.text);
    accounting::MovementRow row;
    row.balance = a.cents;
    EXPECT_EQ(accounting::movement_cells(row)[7], a.text);
  }
  // Ten cents a thousand times is exactly 100.
  auto cents = accounting::start_movements(0, 0);
  for (int i = 0; i < 1000; ++i) accounting::add_movement(cents, {}, 10);
  EXPECT_EQ(cents.balance, 10000);
  // A sum past the limit is reported, not wrapped.
  auto big = accounting::start_movements(0, accounting::kMaxCents);
  accounting::add_movement(big, {}, 1);
  EXPECT_TRUE(big.overflow);
  EXPECT_EQ(big.rows.size(), 1u);
}

TEST(ChartTree, ARepeatedCardIsReportedOnceAndShownOnceAndTheAccountsLinesAreRead) {
  ledgertest::LedgerFolder f;
  f.add_account_with_groups("1.1.05.01");
  f.add_account("1.1.05.01");
  f.add_account("1.1.05.01");
  f.add_account_with_groups("1.1.10.05");
  f.add_voucher({{.code = "1.1.05.01", .amount = 200, .detalle = "ENTRA"},
                 {.code = "1.1.10.05", .amount = -200, .detalle = "ENTRA"}});
  f.add_voucher({{.code = "1.1.05.01", .comproba = "00000002", .day = 16, .amount = -50},
                 {.code = "1.1.10.05", .comproba = "00000002", .day = 16, .amount = 50}});
  f.post();
  f.messages().clear();
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  w.select(0);
  dbf::WorkArea& m = w.open("EMP/ZQMAE.DBF", "MAESTRO", {true, true, false});
  m.order_list_add(std::filesystem::absolute("EMP/ZQMAEX1.CDX").string());
  ASSERT_TRUE(accounting::open_ledger_tables());
  const auto entries = accounting::read_chart_entries();
  std::vector<std::string> codes;
  for (const auto& e : entries) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"1.", "1.1.", "1.1.05.", "1.1.05.01", "1.1.10.", "1.1.10.05"}));
  ASSERT_EQ(f.messages().size(), 1u);
  EXPECT_NE(f.messages()[0].find("Revise su P.U.C.  La Cuenta  1.1.05.01  está duplicada"), std::string::npos)
      << f.messages()[0];
  accounting::AccountMovements mv;
  ASSERT_TRUE(accounting::read_movements("1.1.05.01", mv));
  ASSERT_EQ(mv.rows.size(), 3u);
  EXPECT_EQ(mv.rows[1].description, "ENTRA");
  EXPECT_EQ(mv.rows[1].voucher, "NT 00000001");
  EXPECT_EQ(mv.rows[1].date, "15-01-2026");
  EXPECT_EQ(mv.rows[2].balance, 15000);
  EXPECT_EQ(mv.debits, 20000);
  EXPECT_EQ(mv.credits, 5000);
  w.close_all();
}

}  // namespace
