#include "accounting/statements.h"

#include <vector>

#include "accounting/journal_line.h"
#include "accounting/ledger_tables.h"
#include "accounting/report_text.h"
#include "accounting/statement_by_format.h"
#include "common/company_table.h"
#include "forms/prompt_dialog.h"
#include "forms/radio_choice.h"
#include "reports/paging/report_paging.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

// The roots in the parameters table's field order.
const char* const kRoots[] = {"ACTIVO", "PASIVO", "CAPITAL", "INGRESOS", "EGRESOS",
                              "EGRESOS2", "EGRESOS3", "ORD_ACTIVO", "ORD_PASIVO"};

Value parameters_structure() {
  std::vector<Value> rows;
  for (const char* f : kRoots)
    rows.push_back(Value::array({Value::str(f), Value::str("C"), Value::integer(20), Value::integer(0)}));
  for (const char* f : {"INI_PER", "FIN_PER"})
    rows.push_back(Value::array({Value::str(f), Value::str("D"), Value::integer(8), Value::integer(0)}));
  return Value::array(std::move(rows));
}

struct Statement {
  bool balance_sheet = true;
  std::string first_period, last_period;
  bool two_periods = false;
  std::string heading_period;  // the current period when empty
  Cents income = 0, expense = 0;
  CentsSum checks;  // any sum past the limit spoils it
};
Statement& statement() {
  static Statement s;
  return s;
}

std::string var_text(const std::string& name) { return xb::alltrim_text(report_text(name.c_str())); }

std::string root(const char* field) { return var_text(std::string("X") + field); }

std::string name_of(const std::string& code) {
  const CardFacts f = card_facts(code, "SALDOQ");
  return f.found ? f.name : std::string();
}

int level(const std::string& code) {
  int n = 0;
  for (char c : code)
    if (c == '.') ++n;
  return n;
}

// The group cards under `parent` one level deeper, in code order.
std::vector<std::string> children(const std::string& parent) {
  std::vector<std::string> out;
  const int m = dbf::workareas().find_alias("MAESTRO");
  if (m == 0 || parent.empty()) return out;
  dbf::WorkArea& chart = *dbf::workareas().area(m);
  const uint32_t here = chart.recno();
  const int want = level(parent) + 1;
  chart.seek(Value::str(" " + parent), true);
  for (; !chart.eof(); chart.skip(1)) {
    if (common::field_value(chart, "APLICA").s() != " ") break;
    const std::string code = xb::alltrim_text(common::field_value(chart, "CODIGO").s());
    if (code.rfind(parent, 0) != 0) break;
    if (!code.empty() && code.back() == '.' && level(code) == want) out.push_back(code);
  }
  chart.go_to(here);
  return out;
}

std::string amount(Cents c) { return amount_column(c); }

// One section: the root's second-level groups, each with its third-level
// groups; `skip` is a subtree left out (equity inside liabilities). Returns
// the section's signed total.
Cents print_groups(const std::string& root_code, int sign, const std::string& skip, Cents extra_result,
                   bool with_result) {
  Cents total = 0;
  if (with_result && children(root_code).empty()) {
    ZQESCBAL(blanks(10) + fit("RESULTADO DEL PERIODO    ", 35) + blanks(12) + amount(extra_result));
    return extra_result;
  }
  for (const std::string& group : children(root_code)) {
    if (!skip.empty() && group.rfind(skip, 0) == 0) continue;
    ZQESCBAL(blanks(5) + name_of(group));
    for (const std::string& sub : children(group)) {
      const Cents b = sign * BUSSALDO(sub);
      if (b != 0) ZQESCBAL(blanks(10) + fit(name_of(sub), 35) + blanks(12) + amount(b));
    }
    Cents g = sign * BUSSALDO(group);
    if (with_result && group == children(root_code).front()) {
      ZQESCBAL(blanks(10) + fit("RESULTADO DEL PERIODO    ", 35) + blanks(12) + amount(extra_result));
      g += extra_result;
    }
    ZQESCBAL(blanks(50) + std::string(28, '-'));
    ZQESCBAL("     TOTAL " + fit(name_of(group), 35) + blanks(30) + amount(g));
    ZQESCBAL("");
    total += g;
  }
  return total;
}

void section_total(const std::string& name, Cents total) {
  ZQESCBAL(blanks(15) + "TOTAL " + fit(name, 35) + blanks(36) + amount(total));
  ZQESCBAL(blanks(86) + std::string(27, '-'));
}

void new_section() {
  if (report_number("CONTLIN") > 12) {
    common::SALTAR_PAG();
    common::COMIENZO();
  }
}

void print_balance_sheet() {
  Statement& s = statement();
  const std::string assets = root("ACTIVO"), liabilities = root("PASIVO"), equity = root("CAPITAL");
  const bool equity_in_liabilities = !equity.empty() && !liabilities.empty() && equity.rfind(liabilities, 0) == 0;
  const Cents result = -(s.income + s.expense);
  // Assets.
  ZQESCBAL("");
  ZQESCBAL(blanks(15) + name_of(assets));
  ZQESCBAL("");
  section_total(name_of(assets), print_groups(assets, 1, "", 0, false));
  if (!root("ORD_ACTIVO").empty() && card_facts(root("ORD_ACTIVO"), "SALDOQ").found)
    ZQESCBAL(blanks(15) + "TOTAL " + fit(name_of(root("ORD_ACTIVO")), 35) + blanks(36) + amount(BUSSALDO(root("ORD_ACTIVO"))));
  // Liabilities, then equity with the period's result.
  new_section();
  ZQESCBAL("");
  ZQESCBAL(blanks(15) + fit(equity_in_liabilities ? name_of(liabilities) + " Y " + name_of(equity) : name_of(liabilities), 25));
  ZQESCBAL("");
  Cents total = print_groups(liabilities, -1, equity_in_liabilities ? equity : "", 0, false);
  if (!equity_in_liabilities) section_total(name_of(liabilities), total);
  const Cents equity_total = print_groups(equity, -1, "", result, true);
  total += equity_total;
  section_total(equity_in_liabilities ? name_of(equity) : name_of(equity), equity_in_liabilities ? total : total);
  if (!root("ORD_PASIVO").empty() && card_facts(root("ORD_PASIVO"), "SALDOQ").found)
    ZQESCBAL(blanks(15) + "TOTAL " + fit(name_of(root("ORD_PASIVO")), 35) + blanks(36) + amount(-BUSSALDO(root("ORD_PASIVO"))));
}

void print_profit_and_loss() {
  Statement& s = statement();
  bool first = true;
  for (const char* field : {"INGRESOS", "EGRESOS", "EGRESOS2", "EGRESOS3"}) {
    const std::string code = root(field);
    if (code.empty() || !card_facts(code, "SALDOQ").found) continue;
    if (!first) new_section();
    first = false;
    const int sign = std::string(field) == "INGRESOS" ? -1 : 1;
    ZQESCBAL("");
    ZQESCBAL(blanks(15) + name_of(code));
    ZQESCBAL("");
    section_total(name_of(code), print_groups(code, sign, "", 0, false));
  }
  if (!root("INGRESOS").empty() && !root("EGRESOS").empty())
    ZQESCBAL("RESULTADO DEL PERIODO          " + blanks(36) + amount(-(s.income + s.expense)));
}

bool ask_roots(bool balance_sheet) {
  std::vector<Value> mask;
  auto row = [&](const char* label, const std::string& var) {
    mask.push_back(Value::array({Value::str(label), Value::str(var)}));
  };
  if (balance_sheet) {
    row("Activo", "XACTIVO");
    row("Pasivo", "XPASIVO");
    row("Patrimonio", "XCAPITAL");
    row("Ingreso", "XINGRESOS");
    mask.push_back(Value::array({Value::str("Gasto"), Value::array({Value::str("XEGRESOS"), Value::str("XEGRESOS2"),
                                                                    Value::str("XEGRESOS3")})}));
    row("Ctas. orden Activo", "XORD_ACTIVO");
    row("Ctas. orden Pasivo", "XORD_PASIVO");
  } else {
    row("Ingresos", "XINGRESOS");
    mask.push_back(Value::array({Value::str("Gasto"), Value::array({Value::str("XEGRESOS"), Value::str("XEGRESOS2"),
                                                                    Value::str("XEGRESOS3")})}));
    row("Fecha comienzo de Período", "XINI_PER");
    row("Fecha fin de Período", "XFIN_PER");
    row("Primer período", "XPER1");
    row("Ultimo período", "XPER2");
  }
  for (;;) {
    if (!common::LEER_DATOS(Value::array(mask), balance_sheet ? "Balance General" : "Estado de Ganancias y Pérdidas"))
      return false;
    if (balance_sheet) return true;
    if (period_exists(var_text("XPER1")) && period_exists(var_text("XPER2"))) return true;
    kit::msg_stop("Período no encontrado", "Atención.....");
  }
}

}  // namespace

Cents BUSSALDO(const std::string& code) {
  const CardFacts last = card_facts(code, "SALDOQ");
  if (!last.found || !last.balance.found) return 0;
  CentsSum b;
  b.add(last.balance.opening);
  b.add(last.balance.debits);
  b.add(last.balance.credits ? std::optional<Cents>(-*last.balance.credits) : std::nullopt);
  if (!statement().balance_sheet) {
    const CardFacts first = card_facts(code, statement().two_periods ? "SALDOP" : "SALDOQ");
    b.add(first.balance.opening ? std::optional<Cents>(-*first.balance.opening) : std::nullopt);
  }
  statement().checks.add(b);
  return b.overflow() ? 0 : b.value();
}

void ZQESCBAL(const std::string& line) {
  if (report_number("CONTLIN") >= report_number("MAXLIN")) {
    common::SALTAR_PAG();
    common::COMIENZO();
  }
  print_line(line);
}

void print_statement_heading() {
  const Statement& s = statement();
  if (report_number("PAG") > 1) {
    print_line("");
    print_line("");
  }
  const std::string page = "PAGINA : " + std::to_string(static_cast<int>(report_number("PAG")));
  print_line(blanks(5) + xb::alltrim_text(report_text("G_EMPRESA")) + blanks(57) + page);
  if (s.balance_sheet) {
    print_line(blanks(35) + "BALANCE GENERAL AL " + xb::alltrim_text(report_text("G_FECHA")) + " PERIODO " +
               (s.heading_period.empty() ? current_period() : s.heading_period));
  } else {
    print_line(blanks(33) + "ESTADO DE GANANCIAS Y PÉRDIDAS");
    auto date = [](const char* var) {
      const Value v = xb::get_var(var);
      return v.is_date() ? xb::day_to_text(v.d()) : std::string();
    };
    print_line(blanks(33) + "DESDE " + date("XINI_PER") + "  HASTA " + date("XFIN_PER"));
  }
  print_line(blanks(5) + std::string(97, '-'));
}

void ZQHCON55() {
  if (report_number("PAG") <= 1) print_printer_code("COMPRIME");
  print_statement_heading();
}

void use_statement_page() {
  // Two lines more than the runner's printed page: the statement is
  // written in compressed print.
  constexpr int kPrintedPageLines = 52;
  if (report_flag("DISCO")) set_report_var("MAXLIN", Value::integer(kPrintedPageLines));
}

void set_statement_heading(bool balance_sheet, const std::string& period) {
  Statement& s = statement();
  s = Statement();
  s.balance_sheet = balance_sheet;
  s.heading_period = period;
}

void ZQDCON55() {
  Statement& s = statement();
  use_statement_page();
  s.income = BUSSALDO(root("INGRESOS"));
  s.expense = BUSSALDO(root("EGRESOS")) + BUSSALDO(root("EGRESOS2")) + BUSSALDO(root("EGRESOS3"));
  if (s.balance_sheet) print_balance_sheet();
  else print_profit_and_loss();
  print_printer_code("EXPANDE");
}

int open_company_parameters(bool consolidated) {
  const int before = dbf::workareas().selected();
  dbf::workareas().select(0);
  runner::DbUseArgs a;
  const std::string consolidated_file = var_text("ZQPERCON");
  a.file = !consolidated                ? common::company_table("ZQWOR10", "ZQWOR10.DBF")
           : consolidated_file.empty() ? std::string("ZQPERCON.DBF")
                                        : consolidated_file;
  a.alias = "PARAMCON";
  a.quick = true;
  a.structure = parameters_structure();
  if (!runner::DBUSE(a)) {
    dbf::workareas().select(before);
    return 0;
  }
  dbf::WorkArea& params = *dbf::workareas().current();
  params.go_top();
  if (params.eof()) {
    common::append_record(params);
    params.commit();
    params.unlock_all();
    params.go_top();
  }
  dbf::workareas().select(before);
  return params.number();
}

void ZQREPBAL(bool balance_sheet) {
  LedgerTables t;
  if (!t.open_chart()) return;
  // The company's parameters: the roots and the period's dates.
  const int before = dbf::workareas().selected();
  const int params_area = open_company_parameters(false);
  if (!params_area) return;
  dbf::WorkArea& params = *dbf::workareas().area(params_area);
  dbf::workareas().select(params_area);
  std::string joined;
  for (const char* f : kRoots) joined += xb::alltrim_text(common::field_value(params, f).s());
  const bool standard = joined == "1.2.3.4.5.6.7.8.9." || joined == "1.2.3.4.5.6.7.8.1.8.2.";
  int n = 1;
  for (const char* f : kRoots) {
    const std::string kept = xb::alltrim_text(common::field_value(params, f).s());
    set_report_var((std::string("X") + f).c_str(),
                   Value::str(xb::padr_text(standard ? kept : std::to_string(n) + ".", 20)));
    ++n;
  }
  set_report_var("XINI_PER", common::field_value(params, "INI_PER"));
  set_report_var("XFIN_PER", common::field_value(params, "FIN_PER"));
  set_report_var("XPER1", Value::str(current_period()));
  set_report_var("XPER2", Value::str(current_period()));
  dbf::workareas().select(before);
  if (!ask_roots(balance_sheet)) {
    dbf::workareas().close(params_area);
    return;
  }
  // The codes the user confirmed are the company's from now on.
  runner::lock_record_waiting(params, params.recno());
  for (const char* f : kRoots) common::put_field(params, f, Value::str(root(f)));
  if (!balance_sheet) {
    common::put_field(params, "INI_PER", xb::get_var("XINI_PER"));
    common::put_field(params, "FIN_PER", xb::get_var("XFIN_PER"));
  }
  params.commit();
  params.unlock_all();
  dbf::workareas().close(params_area);

  Statement& s = statement();
  s = Statement();
  s.balance_sheet = balance_sheet;
  s.first_period = balance_sheet ? current_period() : var_text("XPER1");
  s.last_period = balance_sheet ? current_period() : var_text("XPER2");
  s.two_periods = s.first_period != s.last_period;
  if (!t.open_balances(s.last_period, "SALDOQ") || (s.two_periods && !t.open_balances(s.first_period, "SALDOP"))) {
    kit::msg_stop("Período no encontrado", "Atención.....");
    return;
  }
  t.select_accounts();
  set_report_var("TITULO", Value::str(""));
  accounting_report_vars("CON55", balance_sheet ? 5 : 6, 130, ".F.");
  set_report_var("SI_TOTALD", Value::logical(false));
  set_report_var("SI_TOTALF", Value::logical(false));
  run_report_runner();
  if (s.checks.overflow()) warn_overflow(balance_sheet ? "el balance general" : "el estado de ganancias y pérdidas");
}

namespace {

// "Usando Formato <S,N>": S prints the format's lines by the output's
// scripts; N asks the "Modalidad": a user's format or the chart's roots.
void statement_option(bool balance_sheet) {
  set_report_var("XFORMATO", Value::str("N"));
  if (!common::LEER_DATOS(Value::array({Value::array({Value::str("Usando Formato <S,N>"), Value::str("XFORMATO,!")})}),
                          balance_sheet ? "Balance General" : "Estado de Ganancias y Pérdidas"))
    return;
  if (report_text("XFORMATO") == "S") {
    print_format_by_output(balance_sheet);
    return;
  }
  common::RadioChoice c;
  c.title = "Modalidad";
  c.items = {" Según definición del usuario ", " S$egún Plan de Cuentas        "};
  c.forced = 2;
  const int chosen = common::choose_item(c, false);
  if (chosen == 0) return;
  if (chosen == 2) {
    ZQREPBAL(balance_sheet);
    return;
  }
  set_report_var("BALANCE", Value::logical(balance_sheet));
  set_report_var("CONSOLIDACION", Value::logical(false));
  ZQBALREP();
}

}  // namespace

void ZQCON55() {
  if (!ui::may_run("ZQCON55")) return;
  statement_option(true);
}

void ZQCON56() {
  if (!ui::may_run("ZQCON56")) return;
  statement_option(false);
}

}  // namespace accounting
