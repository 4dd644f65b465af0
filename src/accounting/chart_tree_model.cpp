#include "accounting/chart_tree_model.h"

#include <algorithm>
#include <cstdlib>

#include "accounting/report_text.h"
#include "kit/tree_view.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {
// Bitmap numbers in chart_bitmaps().
constexpr int kFolderClosed = 1, kFolderOpen = 2, kLedger = 3;
}  // namespace

int chart_depth(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  const int points = static_cast<int>(std::count(c.begin(), c.end(), '.'));
  if (points == 0) return 0;
  return c.back() == '.' ? points : points + 1;
}

std::string chart_node_text(const ChartEntry& e) { return e.code + "  " + e.name; }

const std::vector<std::string>& chart_bitmaps() {
  static const std::vector<std::string> names = {"FoldClose", "FoldOpen", "Libro1"};
  return names;
}

int place_chart(kit::TTreeView& tree, const std::vector<ChartEntry>& entries) {
  // path[d] is the last node placed at depth d, valid while no shallower
  // entry came after it.
  std::vector<kit::TTreeLink*> path{tree.GetRoot()};
  int placed = 0;
  for (const auto& e : entries) {
    if (e.depth < 1) continue;
    if (path.size() > static_cast<size_t>(e.depth)) path.resize(e.depth);
    kit::TTreeLink* parent = nullptr;
    for (size_t d = path.size(); d-- > 0 && !parent;) parent = path[d];
    const int open = e.detail ? kLedger : kFolderOpen, closed = e.detail ? kLedger : kFolderClosed;
    kit::TTreeLink* node = parent->AddLastChild(chart_node_text(e), open, closed);
    node->Cargo = xb::Value::str(e.code);
    node->TreeItem.Cargo = xb::Value::logical(e.detail);
    path.resize(e.depth + 1, nullptr);
    path[e.depth] = node;
    ++placed;
  }
  return placed;
}

std::string node_code(const kit::TTreeLink* node) {
  return node && node->Cargo.is_str() ? node->Cargo.s() : std::string();
}

bool node_is_detail(const kit::TTreeLink* node) {
  return node && node->TreeItem.Cargo.is_logical() && node->TreeItem.Cargo.l();
}

AccountMovements start_movements(Cents debit_acc, Cents opening) {
  AccountMovements m;
  MovementRow first;
  first.description = "SALDO ANTERIOR";
  first.debit = debit_acc;
  first.credit = std::llabs(opening - debit_acc);
  first.balance = opening;
  m.debits = first.debit;
  m.credits = first.credit;
  m.balance = opening;
  m.overflow = std::llabs(first.credit) > kMaxCents;
  m.rows.push_back(first);
  return m;
}

void add_movement(AccountMovements& m, MovementRow row, Cents amount) {
  const auto balance = add_cents(m.balance, amount);
  const auto debits = amount >= 0 ? add_cents(m.debits, amount) : std::optional<Cents>(m.debits);
  const auto credits = amount < 0 ? add_cents(m.credits, -amount) : std::optional<Cents>(m.credits);
  if (!balance || !debits || !credits) {
    m.overflow = true;
    return;
  }
  m.balance = *balance;
  m.debits = *debits;
  m.credits = *credits;
  row.debit = amount >= 0 ? amount : 0;
  row.credit = amount < 0 ? -amount : 0;
  row.balance = m.balance;
  m.rows.push_back(std::move(row));
}

const std::vector<std::string>& movement_headings() {
  static const std::vector<std::string> h = {"Fecha", "Asto.", "TP Número", "Descripción del Asiento",
                                             "Cta.D.", "Debe", "Haber", "Saldo"};
  return h;
}

std::string movement_amount(Cents c) { return amount_column(c); }

std::vector<std::string> movement_cells(const MovementRow& r) {
  // The picture pads amounts to its width; a grid cell shows them as they read.
  return {r.date, r.voucher, r.document, r.description, r.party, xb::alltrim_text(movement_amount(r.debit)),
          xb::alltrim_text(movement_amount(r.credit)), xb::alltrim_text(movement_amount(r.balance))};
}

}  // namespace accounting
