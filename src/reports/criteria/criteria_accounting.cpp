// Accounting criteria (areas CON, and COB/PAG before their own dialogs).
#include <cstdlib>

#include "kit/msgbox.h"
#include "reports/criteria/criteria.h"
#include "reports/criteria/criteria_tools.h"
#include "reports/criteria/report_vars.h"
#include "runner/script_runner.h"
#include "ui/main_window.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

// A company's criteria script; true when it let the report go on (its
// answer is in the flags it leaves, read right after it ran).
bool criteria_script(const std::string& name, bool fresh) {
  // Dropping the cached copy before the run loads a changed script anew. Dropping it after keeps
  // this run's copy from being reused.
  if (fresh) runner::forget_cached_script(name);
  runner::EJECUTAR(name);
  if (fresh) runner::forget_cached_script(name);
  // The script answers only through the state it leaves: a cancelled run or SALIR set stops the
  // report.
  return !runner::script_cancelled() && !flag("SALIR");
}

double number_of_text(const char* var) {
  const std::string t = xb::alltrim_text(text(var));
  // A blank variable counts as 0, and atof also gives 0 for text that is not a number.
  return t.empty() ? 0 : std::atof(t.c_str());
}

int last_period() { return static_cast<int>(number_of_text("G_ULTPER")); }

// A '*' or '?' anywhere in a typed bound makes it a LIKE pattern instead of a range.
bool has_pattern(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// One pair of bounds of the certificate: a pattern, or ">=" and "<=".
std::string pair_clause(const std::string& first_var, const std::string& second_var, const std::string& field,
                        const std::string& bound, bool upper) {
  auto value_of = [upper](const std::string& var) {
    const std::string t = xb::alltrim_text(text(var));
    return upper ? xb::upper_text(t) : t;
  };
  const std::string first = value_of(first_var);
  std::string second = value_of(second_var);
  // A pattern in the first bound wins and the second bound is ignored. For example, COD1 "1105*"
  // stores "1105*" in CRI_CTA1 and gives " .AND. LIKE(CRI_CTA1,CTA_DIR)".
  if (has_pattern(first)) {
    set_text(bound + "1", first);
    return " .AND. LIKE(" + bound + "1," + field + ")";
  }
  std::string clauses;
  // A second bound of "=" repeats the first. So TIP1 "fc" with TIP2 "=" gives the range FC to FC
  // after upper-casing.
  if (second == "=") second = first;
  // Each side is added only when it was typed. A blank pair adds no clause, and one bound alone
  // gives an open-ended range.
  if (!first.empty()) clauses += bound_clause(field, " >= ", bound + "1", Value::str(first));
  if (!second.empty()) clauses += bound_clause(field, " <= ", bound + "2", Value::str(second));
  return clauses;
}

bool period_range() {
  ensure_public("XPER_INI", Value::integer(0));
  // The periods default to 0 through the last period in G_ULTPER. They are numbers here, while the
  // certificate keeps them as two-character text.
  ensure_public("XPER_FIN", Value::integer(last_period()));
  for (;;) {
    if (!prompt("Rango de Períodos", {{"Desde:  ", {"XPER_INI,@K 99"}, ""}, {"Hasta:  ", {"XPER_FIN,@K 99"}, ""}}))
      return false;
    // Only a negative start is refused. The prompt then repeats until the start is fixed or the
    // prompt is left.
    if (number("XPER_INI") >= 0) break;
    kit::msg_alert("Períodos incorrectos", "Atención.....");
  }
  set("XPERIODO", xb::get_var("XPER_INI"));
  return true;
}

bool certificate() {
  const int order = choose("Ordenar por:", {" Directorio ", " Contable   "});
  // Choice 0 means the choice was left, which stops the report.
  if (order == 0) {
    set_flag("SALIR", true);
    return false;
  }
  // WDIR says whether the certificate is ordered by directory (choice 1) rather than by account.
  set_flag("WDIR", order == 1);
  ensure_public("XPER_INI", Value::str("00"));
  ensure_public("XPER_FIN", Value::str(xb::padr_text(text("G_ULTPER"), 2)));
  for (const char* v : {"COD1", "COD2"}) ensure_public(v, Value::str(std::string(20, ' ')));
  for (const char* v : {"TIP1", "TIP2"}) ensure_public(v, Value::str(std::string(2, ' ')));
  for (const char* v : {"NUM1", "NUM2"}) ensure_public(v, Value::str(std::string(10, ' ')));
  for (const char* v : {"LIN1", "LIN2", "LIN3", "LIN4"}) ensure_public(v, Value::str(std::string(40, ' ')));
  for (;;) {
    const bool ok = prompt("Datos para el Certificado",
                           {{"Períodos", {"XPER_INI", "XPER_FIN"}, ""},
                            // Leaving the first account proposes it as the second.
                            {"Cta.Dir.", {"COD1;(COD2 := COD1, .T.)", "COD2"}, "G3"},
                            {"Tipo", {"TIP1", "TIP2"}, ""},
                            {"Número", {"NUM1", "NUM2"}, ""},
                            {"Título 1", {"LIN1,@KS20"}, ""},
                            {"Título 2", {"LIN2,@KS20"}, ""},
                            {"Título 3", {"LIN3,@KS20"}, ""},
                            {"Título 4", {"LIN4,@KS20"}, ""}},
                           76, 7, 6);
    if (!ok) {
      set_flag("SALIR", true);
      return false;
    }
    // XPER_INI holds text here, so it is read through number_of_text rather than number.
    if (number_of_text("XPER_INI") >= 0) break;
    ui::set_status_text("Períodos incorrectos");
  }
  build_certificate_filter();
  return true;
}

}  // namespace

void build_certificate_filter() {
  // The account, type and number clauses are appended in that order to the user's own criterion.
  // Type and number are compared in upper case on both sides.
  std::string c = user_criterion();
  c += pair_clause("COD1", "COD2", "CTA_DIR", "CRI_CTA", false);
  c += pair_clause("TIP1", "TIP2", "UPPER(TIPO)", "CRI_TIP", true);
  c += pair_clause("NUM1", "NUM2", "UPPER(NUMERO)", "CRI_NUM", true);
  set_text("CONDIC1", c);
  set_text("CONDIC3", ".T.");
}

bool LAG_APL_CON() {
  const std::string a = area();
  // Receivables and payables use their own criteria even when reached through the accounting
  // entry.
  if (a == "COB" || a == "PAG") return CRITCOBPAG1();
  switch (const int opt = option()) {
    case 1: case 5: case 6: case 11:
      set_flag("ZQ_RANGO", false);
      set_text("SUBTITULO", "");
      set_text("SUBTIT2", "");
      // Option 1 keeps its title, and the other options of this group start with a blank one.
      if (opt != 1) set_text("TITULO", "");
      // Option 1 asks through the company script ZQcrit, loaded fresh, unless USAR_ARC is set. The
      // other options here need nothing more.
      if (opt == 1 && !flag("USAR_ARC")) return criteria_script("ZQcrit", true);
      return true;
    case 2: case 8:
      return period_range();
    case 9:
      set_flag("RGO_FECHA", true);
      set_text("MAXIMO", std::string(1, '\xFE'));
      set_text("SUBTIT2", "");
      // ZQcon59f runs from its cached copy, unlike ZQcrit.
      return criteria_script("ZQcon59f", false);
    case 12: case 13:
      return certificate();
    default:
      // Options without criteria let the report go on.
      return true;
  }
}

}  // namespace reports
