/*
 * Shows the chart of accounts in a record-card browse, each card related to its current-period
 * balance record under DAACON, titled with the period and year. ZQCON33 opens the tables, sets the
 * relation and scope, and closes every work area once the browse returns. Include and modify both
 * run the script only on a detail card (MARCA true), with the chart selected; delete always
 * refuses.
 */
#include "accounting/budgets.h"

#include <cstdlib>
#include <filesystem>

#include "accounting/balance_append.h"
#include "accounting/journal_line.h"
#include "accounting/record_card.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/date_text.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

dbf::WorkArea* chart() {
  const int n = W().find_alias("MAESTRO");
  // find_alias gives 0 when no area has the alias, so null means the chart is not open.
  return n ? W().area(n) : nullptr;
}

// Runs the budget script on the current card when it is a detail account.
void edit_budget() {
  if (!ui::may_run("ZQCON33")) return;
  dbf::WorkArea* m = chart();
  // At end of file, or on a group card whose MARCA is false, there is no budget to edit.
  if (!m || m->eof() || !common::field_value(*m, "MARCA").l()) return;
  dbf::AreaSelect here(W(), m->number());
  xb::declare_private("_ME", Value());
  common::IGUAL_VAR();
  runner::EJECUTAR("zqCon33");
}

}  // namespace

std::string budget_title() {
  const Value period = xb::get_var("G_PERIODO");
  // A non-string period counts as 0; "3" gives the third month's name, "0" gives "Saldos
  // Iniciales", "13" gives "Cierre Ejercicio".
  const int month = period.is_str() ? std::atoi(period.s().c_str()) : 0;
  std::string name = month >= 1 && month <= 12 ? xb::rtrim_text(common::month_name(month))
                                               : month == 0 ? "Saldos Iniciales" : "Cierre Ejercicio";
  const Value start = xb::get_var("G_FECHAINI");
  std::string year;
  // Without a non-zero start date the year stays empty and the title ends in a blank.
  if (start.is_date() && start.d() != 0) {
    int y = 0, m = 0, d = 0;
    xb::day_to_ymd(start.d(), y, m, d);
    year = std::to_string(y);
  }
  return "Presupuesto mes :    " + name + " " + year;
}

void ZQCON33() {
  if (!ui::may_run("ZQCON33")) return;
  if (!std::filesystem::exists(dbf::resolve_file(balance_file_path(), ".dbf"))) {
    common::ZQMENSAJ("Archivo de datos actualizables no encontrado");
    return;
  }
  // Looked up again after ZQABRE, which may have just opened the chart.
  if (!chart()) common::ZQABRE();
  dbf::WorkArea* m = chart();
  if (!m) return;
  if (!open_current_balances("DAACON")) return;
  m->clear_relations();
  // Each card's APU_DAA, as Str(,5,0), positions DAACON on its balance record.
  m->add_relation(W().find_alias("DAACON"), xb::compile_block("Str(APU_DAA,5,0)"), "Str(APU_DAA,5,0)");
  m->set_order(1);
  W().select(m->number());
  m->set_scope(0, Value::str(" "));
  m->set_scope(1, Value::str(" "));
  m->go_top();
  xb::declare_private("XAPL", Value::str("PRE"));
  show_record_card({"BROWFICHA",
                    {"MAESTRO->CODIGO", "BUSNOM(MAESTRO->CODIGO,' ')", "DAACON->PRESUP"},
                    {"Código", "Nombre", "Presupuesto       "},
                    budget_title(),
                    {}});
  // Closes every work area, including any open before this routine ran.
  W().close_all();
}

void ZQINCPRE() { edit_budget(); }
void ZQMODPRE() { edit_budget(); }
void ZQELIPRE() { kit::msg_stop("No se pueden eliminar cuentas", "Error...."); }

}  // namespace accounting
