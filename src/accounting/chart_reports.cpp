#include "accounting/chart_reports.h"

#include <map>
#include <vector>

#include "accounting/journal_line.h"
#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "reports/paging/report_paging.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

std::string code_of(dbf::WorkArea& w) { return xb::alltrim_text(common::field_value(w, "CODIGO").s()); }
bool group_code(const std::string& c) { return !c.empty() && c.back() == '.'; }
int points(const std::string& c) {
  int n = 0;
  for (char ch : c)
    if (ch == '.') ++n;
  return n;
}

std::string four_columns(const CentsSum& o, const CentsSum& d, const CentsSum& c) {
  CentsSum closing = o;
  closing.add(d);
  closing.add(c.overflow() ? std::nullopt : std::optional<Cents>(-c.value()));
  return o.column() + " " + d.column() + " " + c.column() + " " + closing.column();
}

// The running sums of the group report.
struct GroupSums {
  CentsSum opening, debits, credits;
};
GroupSums& group_sums() {
  static GroupSums s;
  return s;
}

}  // namespace

// --- Chart of accounts -------------------------------------------------

void ZQHCON57() {
  print_report_heading();
  print_line("CODIGO DE LA CUENTA     NOMBRE DE LA CUENTA");
  print_heading_rule();
}

void ZQDCON57() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w || w->eof()) return;
  if (output_scripts_on()) {
    run_output_script("ZQD", ".");
    return;
  }
  const std::string code = code_of(*w);
  const int indent = 3 + points(code) + (group_code(code) ? 0 : 1);
  print_line(fit(fit(code, 20) + blanks(indent) + card_name(*w), 72));
}

void ZQCON57() {
  if (!ui::may_run("ZQCON57")) return;
  LedgerTables t;
  if (!t.open_chart()) return;
  t.select_accounts();
  set_report_var("TITULO", Value::str("PLAN DE CUENTAS"));
  accounting_report_vars("CON57", 7, 72, " CODIGO<=FINAL .AND. APLICA=' ' ");
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(false));
  run_report_runner();
}

// --- Ledger and balances of the level-3 groups ---------------------------

void ZQHCON5A() {
  if (report_number("PAG") <= 1) group_sums() = GroupSums();
  print_report_heading();
  print_line("CODIGO               NOMBRE DE LA CUENTA                     SALDO ANTERIOR                  DEBE"
             "                 HABER          SALDO ACTUAL");
  print_heading_rule();
}

void ZQDCON5A() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w || w->eof()) return;
  const std::string code = code_of(*w);
  if (!group_code(code) || points(code) != 3) return;
  const BalanceAmounts b = card_balance(*w);
  if (b.opening == Cents{0} && b.debits == Cents{0} && b.credits == Cents{0}) return;
  CentsSum o, d, c;
  o.add(b.opening);
  d.add(b.debits);
  c.add(b.credits);
  print_line(fit(code, 21) + fit(card_name(*w), 24) + blanks(8) + " " + four_columns(o, d, c));
  GroupSums& s = group_sums();
  s.opening.add(o);
  s.debits.add(d);
  s.credits.add(c);
}

void ZQFCON5A() {
  const GroupSums& s = group_sums();
  print_line(blanks(53) + std::string(88, '-'));
  print_line("TOTAL FINAL" + blanks(43) + four_columns(s.opening, s.debits, s.credits));
}

void ZQCON5A() {
  if (!ui::may_run("ZQCON5A")) return;
  LedgerTables t;
  if (!t.open_chart() || !t.open_balances(current_period())) return;
  t.select_accounts();
  group_sums() = GroupSums();
  set_report_var("TITULO", Value::str("MAYOR Y BALANCES"));
  accounting_report_vars("CON5A", 10, 141, " CODIGO<=FINAL .AND. APLICA=' ' ");
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(true));
  run_report_runner();
  const GroupSums& s = group_sums();
  if (s.opening.overflow() || s.debits.overflow() || s.credits.overflow()) warn_overflow("mayor y balances");
}

// --- Cash daybook ---------------------------------------------------------

namespace {

struct DaybookLine {
  std::string parent;
  CentsSum debits, credits;
};
struct Daybook {
  std::vector<DaybookLine> lines;  // in the order the parents first occur
  CentsSum debits, credits;
};
Daybook& daybook() {
  static Daybook d;
  return d;
}

// The journal's lines dated within the range (yymmdd texts; an empty or
// open bound does not limit), totalled per third-level parent.
void total_daybook(dbf::WorkArea& journal) {
  Daybook d;
  std::map<std::string, size_t> at;
  const std::string from = xb::alltrim_text(report_text("INICIO")), to = xb::alltrim_text(report_text("FINAL"));
  const bool bounded = from.size() == 6 && to.size() == 6;
  const uint32_t here = journal.recno();
  for (journal.go_top(); !journal.eof(); journal.skip(1)) {
    const Value date = common::field_value(journal, "FECHA_COM");
    const std::string day = xb::day_to_dtos(date.is_date() ? date.d() : 0).substr(2, 6);
    if (bounded && (day < from || day > to)) continue;
    const std::string code = code_of(journal);
    if (points(code) < 3) continue;
    const std::string parent = PADRE(code);
    auto [it, added] = at.emplace(parent, d.lines.size());
    if (added) d.lines.push_back({parent, {}, {}});
    DaybookLine& line = d.lines[it->second];
    const std::optional<Cents> amount = field_cents(journal, "MONTO");
    const std::optional<Cents> size = amount ? std::optional<Cents>(*amount < 0 ? -*amount : *amount) : std::nullopt;
    if (amount && *amount > 0) {
      line.debits.add(size);
      d.debits.add(size);
    } else {
      line.credits.add(size);
      d.credits.add(size);
    }
  }
  journal.go_to(here);
  daybook() = std::move(d);
}

}  // namespace

void ZQHCON59() {
  if (report_number("PAG") <= 1)
    if (dbf::WorkArea* w = dbf::workareas().current()) total_daybook(*w);
  print_report_heading();
  print_line("CODIGO                  NOMBRE DE LA CUENTA                                DEBE                  HABER");
  print_heading_rule();
}

// The totals print at the end, one line per parent; the journal's own lines
// print nothing.
void ZQDCON59() {}

void ZQFCON59() {
  const Daybook& d = daybook();
  for (const DaybookLine& l : d.lines) {
    if (report_number("CONTLIN") >= report_number("MAXLIN")) {
      common::SALTAR_PAG();
      common::COMIENZO();
    }
    const CardFacts card = card_facts(l.parent);
    print_line(fit(l.parent, 20) + blanks(3) + fit(card.found ? card.name : common::kChartNotFound, 25) + blanks(2) +
               (l.debits.zero() ? blanks(21) : l.debits.column()) + blanks(2) +
               (l.credits.zero() ? std::string() : l.credits.column()));
  }
  print_line("TOTALES" + blanks(43) + d.debits.column() + blanks(2) + d.credits.column());
}

void ZQCON59() {
  if (!ui::may_run("ZQCON59")) return;
  LedgerTables t;
  if (!t.open_chart() ||
      !t.open(period_journal_path(), "TRACON", {period_journal_index_path(2)}, {journal_by_voucher_key()}, true))
    return;
  dbf::workareas().current()->go_top();
  daybook() = Daybook();
  set_report_var("TITULO", Value::str("CAJA DIARIO"));
  accounting_report_vars("CON59", 9, 94, ".T.");
  set_report_var("PREFIJO", Value::str(""));
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(true));
  run_report_runner();
  if (daybook().debits.overflow() || daybook().credits.overflow()) warn_overflow("la caja diario");
}

}  // namespace accounting
