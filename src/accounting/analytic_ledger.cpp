/*
 * Prints the analytic ledger: for each detail account of the chart, its opening balance, then
 * every journal line of each period in range, with period and account totals. ZQCON58 opens the
 * chart and sets the report variables for the report runner, which calls ZQHCON58 for headings and
 * ZQDCON58 for each chart record. ZQABRIR finds the next period whose journal holds lines of the
 * code, and lines_of reads them through that period's code index. The shared flag started puts a
 * page skip between accounts after the first.
 */
#include "accounting/analytic_ledger.h"

#include <vector>

#include "accounting/journal_line.h"
#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "accounting/subsidiary_ledger.h"
#include "common/company_table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "reports/paging/report_paging.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

// `path` with the period as its extension ("...ZQTRACON.01" -> ".04").
std::string with_period(const std::string& path, int period) {
  // A dot before the last separator belongs to a folder, so the period goes after a new dot
  // instead of replacing text: "D.1/ZQTRACON" gives "D.1/ZQTRACON.04".
  const size_t dot = path.find_last_of('.');
  const size_t sep = path.find_last_of("\\/");
  const std::string base = dot == std::string::npos || (sep != std::string::npos && dot < sep) ? path + "."
                                                                                              : path.substr(0, dot + 1);
  return base + period_text(period);
}

struct JournalLine {
  std::string date, type, voucher, doc_type, doc_number, detail, party;
  std::optional<Cents> amount;
};

// The lines of `code` in the journal of `period` (in date order); empty
// when the period's journal or its index is missing.
std::vector<JournalLine> lines_of(const std::string& code, int period, bool with_criterion) {
  std::vector<JournalLine> out;
  const std::string journal = with_period(period_journal_path(), period);
  const std::string bag = with_period(period_journal_index_path(1), period);
  if (!xb::is_file(xb::resolve_path(journal)) || !xb::is_file(xb::resolve_path(bag))) return out;
  LedgerTables t;
  if (!t.open(journal, "MAYOR58", {bag}, {kJournalByCodeKey}, false)) return out;
  dbf::WorkArea& j = *dbf::workareas().current();
  // The code is padded to 20 for the seek and compared whole below, so the loop ends at the first
  // line of another code.
  const std::string key = fit(code, 20);
  j.seek(Value::str(key), true);
  const std::string criterion = xb::alltrim_text(report_text("SAL_CRI"));
  for (; !j.eof(); j.skip(1)) {
    if (common::field_value(j, "CODIGO").s() != key) break;
    if (with_criterion && !criterion.empty()) {
      // With the criterion on, a line is skipped only when SAL_CRI evaluates to logical false; any
      // other result keeps it.
      const Value v = xb::eval(criterion);
      if (v.is_logical() && !v.l()) continue;
    }
    auto text = [&](const char* f) {
      const Value v = common::field_value(j, f);
      return v.is_date() ? xb::day_to_text(v.d()) : v.is_str() ? v.s() : std::string();
    };
    out.push_back({text("FECHA_COM"), text("TIPO_COMP"), text("COMPROBA"), text("TIPO"), text("NUMERO"),
                   text("DETALLE"), text("CTA_DIR"), field_cents(j, "MONTO")});
  }
  return out;
}

int period_var(const char* name) {
  const Value v = xb::get_var(name);
  if (v.is_num()) return static_cast<int>(v.n());
  return v.is_str() ? std::atoi(xb::alltrim_text(v.s()).c_str()) : 0;
}

bool started = false;

// A full page ends and the next begins with the report's heading; false
// when the user stopped the report.
bool room_for_line() {
  // Once CONTLIN reaches MAXLIN the page is ended; the report stops on Esc or when NO_SALIR is
  // false, and NO_SALIR is then set false.
  if (report_number("CONTLIN") < report_number("MAXLIN")) return true;
  common::SALTAR_PAG();
  if (CHECKESC() || !report_flag("NO_SALIR")) {
    set_report_var("NO_SALIR", Value::logical(false));
    return false;
  }
  common::COMIENZO();
  return true;
}

}  // namespace

int ZQABRIR(const std::string& code, int from, int to) {
  for (int p = from; p <= to; ++p) {
    if (CHECKESC()) return -1;
    if (!lines_of(code, p, false).empty()) return p;
  }
  return -1;
}

void ZQHCON58() {
  // Page 1 or earlier means a new run, so no page skip precedes its first account.
  if (report_number("PAG") <= 1) started = false;
  print_report_heading();
}

void ZQDCON58() {
  dbf::WorkArea* chart = dbf::workareas().current();
  if (!chart || chart->eof()) return;
  const std::string code = xb::alltrim_text(common::field_value(*chart, "CODIGO").s());
  // Blank codes and group codes ending in a point print nothing.
  if (code.empty() || code.back() == '.') return;
  const int last = period_var("XPER_FIN");
  int period = ZQABRIR(code, period_var("XPER_INI"), last);
  if (period < 0) return;
  if (started) common::SALTAR_MEDIO(static_cast<int>(report_number("MAXLIN")) + 1);
  started = true;
  const std::string name = card_name(*chart);
  for (const std::string& l : HCON53(code)) print_line(l);
  BalanceAmounts opening;
  {
    LedgerTables t;
    if (t.open_balances(period_text(period), "SALDO58")) opening = card_balance(*chart, "SALDO58");
  }
  CentsSum accumulated, earlier_credits, balance;
  accumulated.add(opening.accumulated);
  earlier_credits.add(opening.opening);
  // The earlier-credits column is opening minus accumulated: opening 500.00 and accumulated 300.00
  // show 300.00, 200.00 and a balance of 500.00.
  earlier_credits.add(opening.accumulated ? std::optional<Cents>(-*opening.accumulated) : std::nullopt);
  balance.add(opening.opening);
  print_line(fit("SALDO ANTERIOR ----> ", 81) + accumulated.short_column() + blanks(6) + earlier_credits.short_column() +
             blanks(6) + balance.short_column());
  CentsSum debits, credits;
  // ZQABRIR answers -1 when no later period has lines, which ends the loop; each period found is
  // read once more with the criterion applied.
  for (; period >= 0 && period <= last; period = ZQABRIR(code, period + 1, last)) {
    if (!room_for_line()) return;
    print_line("PERIODO : " + period_text(period));
    CentsSum period_debits, period_credits;
    for (const JournalLine& l : lines_of(code, period, true)) {
      if (!room_for_line()) return;
      CentsSum shown;
      // Amounts are shown without sign: positive ones fall in the debit column, the others in
      // credit, while the balance keeps the sign, so -150 shows 150 as a credit and lowers the
      // balance by 150.
      shown.add(l.amount ? std::optional<Cents>(*l.amount < 0 ? -*l.amount : *l.amount) : std::nullopt);
      balance.add(l.amount);
      std::string line = fit(l.date, 8) + "| " + fit(l.type, 2) + " " + fit(l.voucher, 8) + "| " + fit(l.doc_type, 2) +
                         " " + fit(l.doc_number, 8) + " | " + fit(l.detail, 31) + " | " + fit(l.party, 5) + " |";
      if (l.amount && *l.amount > 0) {
        line += shown.column() + " |" + blanks(21);
        period_debits.add(shown);
      } else {
        line += blanks(21) + " |" + shown.column();
        period_credits.add(shown);
      }
      print_line(line + " |" + balance.column());
    }
    // Each false return from room_for_line leaves the account unfinished, without its totals.
    if (!room_for_line()) return;
    print_line(fit("TOTAL PERIODO " + period_text(period) + blanks(61), 77) + period_debits.column() + "  " +
               period_credits.column() + "  " + balance.column());
    debits.add(period_debits);
    credits.add(period_credits);
  }
  if (!room_for_line()) return;
  print_line(blanks(76) + std::string(68, '-'));
  print_line(fit("TOTAL " + name, 77) + debits.column() + "  " + credits.column() + "  " + balance.column());
}

void ZQCON58() {
  if (!ui::may_run("ZQCON58")) return;
  LedgerTables t;
  if (!t.open_chart()) return;
  t.select_accounts();
  set_report_var("TITULO", Value::str("MAYOR ANALITICO"));
  accounting_report_vars("CON58", 8, 143, " CODIGO<=FINAL .AND. APLICA=' ' ");
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(false));
  run_report_runner();
}

}  // namespace accounting
