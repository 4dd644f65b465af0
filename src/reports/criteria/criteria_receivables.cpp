// Criteria of receivables (area COB) and payables (PAG): ageing, cut-off
// date, statements and the movements listing. CRITCOBPAG1 asks them in the
// "Criterios de Impresión" dialogs; LAG_APL_COB asks the same in the text
// prompts and choices of the old screens and leaves the same variables.
#include <cstdio>

#include "dbf/workareas.h"
#include "reports/criteria/criteria.h"
#include "reports/criteria/criteria_tools.h"
#include "reports/criteria/report_vars.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

// Receivables or payables: the table names differ in one letter pair.
bool receivables() { return area() == "COB"; }

std::string ledger_alias() { return receivables() ? "TRACOB" : "TRAPAG"; }

const char* const kPendingMovements = "LISTADO DE MOVIMIENTOS PENDIENTES";

// The ageing works over the document ledger: it becomes the current table
// when the report opened it.
void select_movements() {
  set_text("ALIAS_CRI_", ledger_alias());
  if (xb::eval("SELECT(ALIAS_CRI_)").n() > 0) xb::eval("DBSELECTAREA(ALIAS_CRI_)");
}

std::string day_var(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "DIA%02d", i);
  return name;
}

// The ageing bounds in days: six "Desde"/"Hasta" pairs and "+ de".
void ensure_ageing_days() {
  static const int kDays[] = {0, 30, 31, 60, 61, 90, 91, 120, 121, 150, 151, 180, 180};
  for (int i = 1; i <= 13; ++i) ensure_public(day_var(i), Value::integer(kDays[i - 1]));
}

void ensure_statement_dates() {
  ensure_public("FECHA1", Value::date(0));
  ensure_public("FECHA2", working_date());
}

void apply_cut_off() { append_text("TITULO", " AL " + date_text(xb::get_var("XFECHA"))); }

// " DESDE "/" HASTA " in the title and the clauses on `field` for the
// non-empty FECHA1 and FECHA2; "" when both are empty.
std::string date_bounds(const std::string& field) {
  std::string c;
  if (xb::get_var("FECHA1").d() != 0) {
    c = field + ">=FECHA1";
    append_text("TITULO", " DESDE " + date_text(xb::get_var("FECHA1")));
  }
  if (xb::get_var("FECHA2").d() != 0) {
    c += (c.empty() ? "" : " .AND. ") + field + "<=FECHA2";
    append_text("TITULO", " HASTA " + date_text(xb::get_var("FECHA2")));
  }
  return c;
}

void apply_statements(bool by_date, bool summary) {
  if (!by_date) {
    set_flag("WRESUMEN", summary);
    use_index("", receivables() ? "ZQTRCBX2" : "ZQTRPAX2");
  } else {
    use_index("", receivables() ? "ZQTRCBX1" : "ZQTRPAX1");
    set_flag("POR_FECHA", true);
    const std::string c = date_bounds("EMISION");
    set_text("CRITERIO", c.empty() ? std::string(".T.") : c);
  }
  append_text("CRITERIO", ".AND." + user_criterion());
}

void ensure_movement_values() {
  ensure_statement_dates();
  ensure_public("XTIPO", Value::str(std::string(20, ' ')));
}

void apply_movements(bool by_issue_date) {
  if (by_issue_date) {
    use_index("", receivables() ? "ZQTRCBX3" : "ZQTRPAX3");
    set_text("OBJETOS", "fechas");
    set_text("CONDICION", " SUBSTR(DTOS(EMISION),3,6) <= FINAL ");
    set_text("CRITERIO", user_criterion());
    set_flag("RGO_FECHA", true);
    return;
  }
  use_index("", receivables() ? "ZQTRCBX1" : "ZQTRPAX1");
  set_text("OBJETOS", "Códigos");
  set_text("CONDICION", " CODIGO<=FINAL ");
  set_number("BLANCOS", 20);
  set_flag("SI_TOTALD", true);
  const std::string types = xb::upper_text(xb::alltrim_text(text("XTIPO")));
  append_text("TITULO", " " + types);
  std::string c = date_bounds("VENCE");
  if (c.empty()) c = ".T.";
  // The type list is held by CRI_TIPOS; the clause only names it.
  if (!types.empty()) c += bound_clause("UPPER(TIPO)", "$", "CRI_TIPOS", Value::str(types));
  set_text("CRITERIO", c + ".AND." + user_criterion());
}

bool pending_movements_listing() { return xb::alltrim_text(text("TITULO")) == kPendingMovements; }

// ---- The dialogs ------------------------------------------------------------

bool ageing() {
  Value level = Value::num(1);
  ensure_ageing_days();
  CriteriaForm f("Análisis de Vencimientos");
  // "Rangos:" six "Desde:"/"Hasta:" pairs of days, then "+ de:".
  for (int i = 1; i <= 13; ++i) {
    const std::string name = day_var(i);
    if (i == 1) f.field("Rangos:   Desde:", name, "@K 9999");
    else if (i == 13) f.field("+ de:", name, "@K 9999");
    else if (i % 2) f.field("Desde:", name, "@K 9999");
    else f.field_beside("Hasta:", name, "@K 9999");
  }
  f.radio("Nivel:", {"Resumido", "Detallado"}, &level);
  if (!f.run()) return false;
  set_flag("WRESUMEN", level.n() == 1);
  select_movements();
  return true;
}

bool cut_off_date() {
  ensure_public("XFECHA", working_date());
  CriteriaForm f("Fecha Tope");
  f.field("Fecha Tope:", "XFECHA");
  if (!f.run()) return false;
  apply_cut_off();
  return true;
}

bool statements() {
  Value sort = Value::num(1), level = Value::num(1);
  ensure_statement_dates();
  CriteriaForm f(std::string("Estados de Cuentas por ") + (receivables() ? "Cobrar" : "Pagar"));
  f.radio("Clasificado por:", {"&Fecha", "&Número"}, &sort);
  f.radio("Nivel:", {"&Resumido", "&Detallado"}, &level);
  f.field("Inicial:", "FECHA1", {}, 1, 1);
  f.field("Final:", "FECHA2", {}, 1, 1);
  if (!f.run()) return false;
  apply_statements(sort.n() == 1, level.n() == 1);
  return true;
}

bool movements() {
  if (pending_movements_listing()) return true;
  Value sort = Value::num(1);
  ensure_movement_values();
  CriteriaForm f("Listado Movimientos");
  f.radio("Clasificado por:", {"Fecha de emisión", "Cuenta, tipo y vencimiento"}, &sort);
  f.field("Vencimientos entre:  Inicial:", "FECHA1");
  f.field("Final:", "FECHA2");
  f.field("Tipo:", "XTIPO", "@!", 1, 2);
  if (!f.run()) return false;
  apply_movements(sort.n() == 1);
  return true;
}

// ---- The text prompts of the old screens ---------------------------------

// A choice left with Esc ends the criteria.
int choose_or_leave(const std::string& title, const std::vector<std::string>& items) {
  const int n = choose(title, items);
  if (n == 0) set_flag("SALIR", true);
  return n;
}

// " Resumen   " / " Detallado ": 1 or 2, 0 when left.
int summary_choice() { return choose_or_leave("Nivel detalle", {" Resumen   ", " Detallado "}); }

bool ageing_prompt() {
  ensure_ageing_days();
  std::vector<PromptRow> rows;
  for (int i = 1; i < 13; i += 2)
    rows.push_back({"Desde - Hasta (días):", {day_var(i) + ",@K 9999", day_var(i + 1) + ",@K 9999"}, ""});
  rows.push_back({"Más de (días):", {day_var(13) + ",@K 9999"}, ""});
  if (!prompt("Análisis de Vencimientos", rows)) return false;
  const int level = summary_choice();
  if (level == 0) return false;
  set_flag("WRESUMEN", level == 1);
  select_movements();
  return true;
}

bool cut_off_prompt() {
  ensure_public("XFECHA", working_date());
  if (!prompt("Fecha Tope", {{"Fecha tope : ", {"XFECHA"}, ""}})) return false;
  apply_cut_off();
  return true;
}

bool statements_prompt() {
  const int sort = choose_or_leave("Clasificado por:", {" Fecha  ", " Número "});
  if (sort == 0) return false;
  ensure_statement_dates();
  if (sort == 1) {
    const std::string title = std::string("Estados de Cuentas por ") + (receivables() ? "Cobrar" : "Pagar");
    if (!prompt(title, {{"Fecha inicial:", {"FECHA1"}, ""}, {"Fecha final:", {"FECHA2"}, ""}})) return false;
    apply_statements(true, false);
    return true;
  }
  const int level = summary_choice();
  if (level == 0) return false;
  apply_statements(false, level == 1);
  return true;
}

bool movements_prompt() {
  if (pending_movements_listing()) return true;
  const int sort = choose_or_leave("Clasificado por:", {" Fecha de emisión           ", " Cuenta, tipo y vencimiento "});
  if (sort == 0) return false;
  ensure_movement_values();
  if (sort == 2 && !prompt("Listado Movimientos", {{"Vencimientos desde:", {"FECHA1"}, ""},
                                                   {"Vencimientos hasta:", {"FECHA2"}, ""},
                                                   {"Tipos:", {"XTIPO,@!"}, ""}}))
    return false;
  apply_movements(sort == 1);
  return true;
}

// The option's criteria, unless the launcher asked for none this once.
bool criteria_skipped() {
  if (!option_flag("lNoCrit2")) return false;
  set_option("lNoCrit2", Value::logical(false));
  return true;
}

}  // namespace

bool CRITCOBPAG1() {
  if (criteria_skipped()) return true;
  switch (option()) {
    case 1: return ZQRESDET();
    case 2: return ageing();
    case 3: return cut_off_date();
    case 4: return statements();
    case 5: return movements();
    default: return true;
  }
}

bool LAG_APL_COB() {
  if (criteria_skipped()) return true;
  switch (option()) {
    case 1: return ZQRESDET();
    case 2: return ageing_prompt();
    case 3: return cut_off_prompt();
    case 4: return statements_prompt();
    case 5: return movements_prompt();
    default: return true;
  }
}

}  // namespace reports
