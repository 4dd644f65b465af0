#include "accounting/chart_tree.h"

#include <set>

#include "accounting/balance_append.h"
#include "accounting/journal_line.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "kit/painter.h"
#include "kit/tree_view.h"
#include "reports/table/table_report.h"
#include "runner/dbuse.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

dbf::WorkArea* alias_area(const char* alias) {
  const int n = W().find_alias(alias);
  return n ? W().area(n) : nullptr;
}

std::string text_field(dbf::WorkArea& w, const char* name) {
  const Value v = common::field_value(w, name);
  return v.is_str() ? xb::rtrim_text(v.s()) : std::string();
}

Cents cents_field(dbf::WorkArea& w, const char* name) {
  return to_cents(common::field_value(w, name)).value_or(0);
}

}  // namespace

// The open period's journal, by account and date (ZQTRCOX1).
bool open_period_journal() {
  if (const int n = W().find_alias("TRACON")) W().close(n);
  const int previous = W().selected();
  W().select(0);
  runner::DbUseArgs a;
  a.file = period_journal_path();
  a.alias = "TRACON";
  a.bags = Value::array({Value::str(period_journal_index_path(1))});
  a.keys = Value::array({Value::str(kJournalByCodeKey)});
  a.structure = journal_structure();
  const bool ok = runner::DBUSE(a);
  W().select(previous);
  return ok;
}

bool open_ledger_tables() { return open_current_balances("DAACON") && open_period_journal(); }

namespace {

// Window controls.
enum : int {
  kTree = 101, kSplit = 102, kCaption = 103, kGrid = 104, kTotals = 105, kDebitsLabel = 106, kDebits = 107,
  kCreditsLabel = 108, kCredits = 109, kBalanceLabel = 110, kBalance = 111, kExit = 1
};

}  // namespace

std::vector<ChartEntry> read_chart_entries() {
  std::vector<ChartEntry> out;
  dbf::WorkArea* m = alias_area("MAESTRO");
  if (!m) return out;
  dbf::AreaSelect here(W(), m->number());
  m->set_order(1);
  m->set_scope(0, Value::str(" "));
  m->set_scope(1, Value::str(" "));
  std::set<std::string> reported;
  std::string previous;
  for (m->go_top(); !m->eof(); m->skip(1)) {
    const std::string code = text_field(*m, "CODIGO");
    if (!out.empty() && code == previous) {
      if (reported.insert(code).second)
        kit::msg_info("Revise su P.U.C.  La Cuenta  " + code + "  está duplicada", "Atención...");
      continue;
    }
    previous = code;
    ChartEntry e;
    e.code = code;
    e.depth = chart_depth(code);
    e.detail = !code.empty() && code.back() != '.';
    out.push_back(std::move(e));
  }
  m->set_scope(0, Value());
  m->set_scope(1, Value());
  // Names after the walk: the lookup moves through NOMBRE, not MAESTRO.
  for (auto& e : out) e.name = xb::rtrim_text(common::BUSNOM(e.code, " "));
  return out;
}

void ARMARTREE2(kit::TTreeView& tree, const std::string& font_face, int font_size) {
  if (!font_face.empty()) tree.opts.font_face = font_face;
  if (font_size > 0) tree.opts.font_size = font_size;
  tree.SetBitmaps(chart_bitmaps());
  tree.SetColor(tree.opts.text, tree.opts.back);  // the bitmaps' key colour shows the background
  place_chart(tree, read_chart_entries());
  tree.Init();
}

bool read_movements(const std::string& code, AccountMovements& out) {
  dbf::WorkArea* m = alias_area("MAESTRO");
  dbf::WorkArea* bal = alias_area("DAACON");
  dbf::WorkArea* jr = alias_area("TRACON");
  if (!m || !bal || !jr) return false;
  Cents debit_acc = 0, opening = 0;
  {
    dbf::AreaSelect here(W(), m->number());
    m->set_order(1);
    std::string card = code;
    if (card.size() < 20) card.resize(20, ' ');
    if (m->seek(Value::str(" " + card), false)) {
      const Value pointer = common::field_value(*m, "APU_DAA");
      const long long rec = pointer.is_num() ? static_cast<long long>(pointer.n()) : 0;
      if (rec >= 1 && rec <= static_cast<long long>(bal->record_count())) {
        dbf::AreaSelect in_balances(W(), bal->number());
        bal->go_to(static_cast<uint32_t>(rec));
        debit_acc = cents_field(*bal, "DEBITO_ACC");
        opening = cents_field(*bal, "SALDO_ANT");
      }
    }
  }
  out = start_movements(debit_acc, opening);
  dbf::AreaSelect here(W(), jr->number());
  jr->set_order(1);
  // The code padded to the field's width: "1.1.05" never finds "1.1.05.05".
  std::string key = code;
  if (key.size() < 20) key.resize(20, ' ');
  for (bool more = jr->seek(Value::str(key), true); more && !jr->eof(); jr->skip(1)) {
    const std::string line_code = common::field_value(*jr, "CODIGO").s();
    if (line_code.compare(0, 20, key) != 0) break;
    MovementRow row;
    const Value date = common::field_value(*jr, "FECHA_COM");
    row.date = date.is_date() ? xb::day_to_text(date.d()) : std::string();
    row.voucher = text_field(*jr, "TIPO_COMP") + " " + text_field(*jr, "COMPROBA");
    row.document = text_field(*jr, "TIPO") + " " + text_field(*jr, "NUMERO");
    row.description = text_field(*jr, "DETALLE");
    row.party = text_field(*jr, "CTA_DIR");
    add_movement(out, std::move(row), cents_field(*jr, "MONTO"));
  }
  return true;
}

void CLICKTREE2(const kit::TTreeLink* node, LedgerPane& pane) {
  pane.detail = node_is_detail(node);
  for (auto& c : pane.totals) c.show(pane.detail);
  pane.grid.show(pane.detail);
  if (!pane.detail) return;
  if (!read_movements(node_code(node), pane.movements)) pane.movements = {};
  const auto& m = pane.movements;
  pane.grid.source(static_cast<int>(m.rows.size()), [&pane](int row, int col) {
    const auto& rows = pane.movements.rows;
    if (row < 1 || row > static_cast<int>(rows.size())) return std::string();
    const auto cells = movement_cells(rows[row - 1]);
    return col >= 1 && col <= static_cast<int>(cells.size()) ? cells[col - 1] : std::string();
  });
  pane.grid.refresh();
  const std::string too_big = "(excede " + std::string(kMaxAmountText) + ")";
  pane.debits.set_text(m.overflow ? too_big : movement_amount(m.debits));
  pane.credits.set_text(m.overflow ? too_big : movement_amount(m.credits));
  pane.balance.set_text(m.overflow ? too_big : movement_amount(m.balance));
}

void print_ledger(const LedgerPane& pane) {
  if (!pane.detail) return;
  std::vector<std::vector<std::string>> rows;
  for (const auto& r : pane.movements.rows) rows.push_back(movement_cells(r));
  const std::string file = ui::REPORT("Libro Auxiliar", movement_headings(), rows);
  if (file.empty()) common::report_failure("ARBOLLIBAUX", "No se pudo escribir el listado del Libro Auxiliar");
  else kit::msg_info("El Libro Auxiliar quedó en " + file, "Libro Auxiliar");
}

void ARBOLLIBAUX() {
  if (!ui::may_run("ARBOLLIBAUX")) return;
  struct CloseAll {
    ~CloseAll() { W().close_all(); }
  } close_all;
  if (!common::ZQABRE()) return;
  if (!open_ledger_tables()) return;

  kit::TTreeView tree;
  tree.nTreeStyle = kit::kTreeBoxes | kit::kTreeLines;  // codes are not edited here
  ARMARTREE2(tree);

  kit::Dialog dlg("ARBOLLIBAUX", "Plan Unico de Cuentas");
  dlg.default_size(1000, 640);
  dlg.on_paint([](kit::Painter& p) { p.fill(0, 0, p.width(), p.height(), kit::rgb(247, 243, 232)); });
  LedgerPane pane;
  auto t = dlg.tree(kTree, tree);
  t.place(8, 8, 254, 580);
  dlg.splitter(kSplit).between({kTree}, {kCaption, kGrid}).place(262, 8, 6, 580);
  pane.caption = dlg.say(kCaption, "Libro Auxiliar  -  [ " + common::period_text() + " ]");
  pane.caption.place(272, 8, 720, 20);
  pane.grid = dlg.grid(kGrid).columns(movement_headings(), {86, 96, 76, 158, 50, 82, 82, 82}).right_aligned({6, 7, 8});
  pane.grid.place(272, 32, 720, 500);
  pane.grid.on_right_click([&pane] { print_ledger(pane); });
  // Labels and values of the totals, left to right under the grid.
  struct Total {
    int id;
    const char* text;  // empty: a value
    int x, w;
  };
  const Total totals[] = {{kTotals, "TOTALES:    ", 272, 76},   {kDebitsLabel, "Débitos:  ", 352, 62},
                          {kDebits, "", 414, 120},               {kCreditsLabel, "Créditos:  ", 546, 70},
                          {kCredits, "", 616, 120},              {kBalanceLabel, "Saldo:  ", 748, 50},
                          {kBalance, "", 798, 120}};
  for (const Total& tt : totals) {
    kit::Say s = dlg.say(tt.id, tt.text);
    if (!*tt.text) s.right();
    s.place(tt.x, 544, tt.w, 20);
    pane.totals.push_back(s);
  }
  pane.debits = dlg.item(kDebits);
  pane.credits = dlg.item(kCredits);
  pane.balance = dlg.item(kBalance);
  dlg.button(kExit, "&Salir", [&dlg] { dlg.end(0); }).place(890, 600, 100, 28);
  pane.grid.hide();
  for (auto& c : pane.totals) c.hide();
  tree.opts.change = [&pane](kit::TTreeLink* node) { CLICKTREE2(node, pane); };
  dlg.activate();
}

void register_chart_tree_functions() {
  xb::register_functions({
      {"ARBOLLIBAUX", [](xb::Args&) { ARBOLLIBAUX(); return Value(); }},
  });
}

}  // namespace accounting
