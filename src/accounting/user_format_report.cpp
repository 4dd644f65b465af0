#include "accounting/user_format_report.h"

#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "common/variables.h"
#include "ui/option_rights.h"
#include "xbase/memvars.h"

namespace accounting {

using xb::Value;

void ZQHCON5B() {
  if (output_scripts_on()) {
    run_output_script("ZQH", ".");
    return;
  }
  print_report_heading();
  print_line("La salida elegida no tiene formato de usuario para este informe.");
}

void ZQDCON5B() {
  if (output_scripts_on()) run_output_script("ZQD", ".");
}

void ZQFCON5B() {
  if (output_scripts_on()) run_output_script("ZQF", ".");
}

void ZQCON5B() {
  if (!ui::may_run("ZQCON5B")) return;
  LedgerTables t;
  if (!t.open_chart()) return;
  t.select_accounts();
  // Report key "5" is asked of the output script for this run only: other
  // options read the key as their own.
  const Value key = xb::get_var("CKEYINF1");
  common::assign_or_publish("CKEYINF1", Value::str("5"));
  set_report_var("TITULO", Value::str(""));
  accounting_report_vars("CON5B", 11, 80, "APLICA=' '");
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(true));
  run_report_runner();
  common::assign_or_publish("CKEYINF1", key);
}

}  // namespace accounting
