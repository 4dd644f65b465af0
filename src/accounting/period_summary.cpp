#include "accounting/period_summary.h"

#include <memory>
#include <vector>

#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "common/company_table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "ui/option_rights.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

struct SummaryRun {
  int first = 0, last = 0;
  std::unique_ptr<LedgerTables> tables;
  CentsSum debits, credits;        // of the current account
  CentsSum total_debits, total_credits;
  std::string stale;               // the first account whose cumulative fields disagree
};
SummaryRun& run() {
  static SummaryRun r;
  return r;
}

std::string alias_of(int period) { return "SALDO" + period_text(period); }

int period_var(const char* name) {
  const Value v = xb::get_var(name);
  if (v.is_num()) return static_cast<int>(v.n());
  return v.is_str() ? std::atoi(xb::alltrim_text(v.s()).c_str()) : 0;
}

}  // namespace

bool RESABRIR() {
  SummaryRun& r = run();
  r.first = period_var("XPER_INI");
  r.last = std::max(r.first, period_var("XPER_FIN"));
  r.tables = std::make_unique<LedgerTables>();
  const int keep = dbf::workareas().selected();
  for (int p = r.first; p <= r.last; ++p)
    if (!r.tables->open_balances(period_text(p), alias_of(p))) {
      dbf::workareas().select(keep);
      kit::msg_stop("Período no encontrado: " + period_text(p), "Atención.....");
      return false;
    }
  dbf::workareas().select(keep);
  return true;
}

void NEXTCON52() {
  SummaryRun& r = run();
  r.debits = CentsSum();
  r.credits = CentsSum();
  dbf::WorkArea* chart = dbf::workareas().current();
  if (!chart || chart->eof()) return;
  for (int p = r.first; p <= r.last; ++p) {
    const BalanceAmounts b = card_balance(*chart, alias_of(p));
    r.debits.add(b.debits);
    r.credits.add(b.credits);
  }
  // What the cumulative fields of the first and last files say.
  if (r.first == r.last || !r.stale.empty()) return;
  const BalanceAmounts first = card_balance(*chart, alias_of(r.first));
  const BalanceAmounts last = card_balance(*chart, alias_of(r.last));
  if (!first.accumulated || !last.accumulated || !first.opening || !last.opening || !last.debits || !last.credits)
    return;
  const Cents debits = *last.accumulated - *first.accumulated + *last.debits;
  const Cents credits =
      (*last.accumulated - *last.opening) - (*first.accumulated - *first.opening) + *last.credits;
  if (debits != r.debits.value() || credits != r.credits.value())
    r.stale = xb::alltrim_text(common::field_value(*chart, "CODIGO").s());
}

void ZQHCON52() {
  if (report_number("PAG") <= 1 && !RESABRIR()) {
    set_report_var("NO_SALIR", Value::logical(false));
    set_report_var("SI_TOTALF", Value::logical(false));
  }
  const std::string sub = "Desde Período :" + period_text(run().first) + " Hasta Período : " + period_text(run().last);
  print_report_heading();
  print_line(blanks((94 - static_cast<int>(sub.size())) / 2) + sub);
  print_line("CODIGO" + blanks(17) + "NOMBRE DE LA CUENTA" + blanks(25) + "DEBE" + blanks(18) + "HABER");
  print_heading_rule();
}

void ZQDCON52() {
  dbf::WorkArea* chart = dbf::workareas().current();
  if (!chart || chart->eof() || !run().tables) return;
  const std::string code = xb::alltrim_text(common::field_value(*chart, "CODIGO").s());
  if (!code.empty() && code.back() == '.') return;
  NEXTCON52();
  SummaryRun& r = run();
  if (r.debits.zero() && r.credits.zero()) return;
  print_line(fit(code, 20) + blanks(3) + fit(card_name(*chart), 25) + blanks(2) +
             (r.debits.zero() ? blanks(23) : r.debits.column() + blanks(2)) +
             (r.credits.zero() ? std::string() : r.credits.column()));
  r.total_debits.add(r.debits);
  r.total_credits.add(r.credits);
}

void ZQFCON52() {
  print_line("TOTALES" + blanks(43) + run().total_debits.column() + blanks(2) + run().total_credits.column());
}

void ZQCON52() {
  if (!ui::may_run("ZQCON52")) return;
  {
    LedgerTables t;
    if (!t.open_chart()) return;
    t.select_accounts();
    run() = SummaryRun();
    set_report_var("TITULO", Value::str("RESUMEN DE PERIODOS"));
    accounting_report_vars("CON52", 2, 94, " CODIGO<=FINAL .AND. APLICA=' ' ");
    set_report_var("SI_TOTALD", Value::logical(false));
    set_report_var("SI_TOTALF", Value::logical(true));
    run_report_runner();
    run().tables.reset();
  }
  SummaryRun& r = run();
  if (r.total_debits.overflow() || r.total_credits.overflow()) warn_overflow("el resumen de períodos");
  if (!r.stale.empty())
    kit::msg_alert("Los saldos acumulados no están al día desde el período " + period_text(r.first) +
                       " (cuenta " + r.stale + "): hubo movimientos en un período cerrado. El resumen se sumó "
                       "período por período; traslade los saldos para poner al día los acumulados.",
                   "Atención.....");
}

}  // namespace accounting
