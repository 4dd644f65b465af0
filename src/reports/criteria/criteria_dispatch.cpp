#include "reports/criteria/criteria.h"
#include "reports/criteria/report_vars.h"
#include "runner/script_runner.h"

namespace reports {

bool ask_criteria() {
  if (option_flag("lNoCrit")) return true;
  if (esc_waiting()) return false;
  const std::string a = area();
  bool goes_on = true;
  if (a == "CON" || a == "COB" || a == "PAG") goes_on = LAG_APL_CON();
  else if (a == "GES") goes_on = LAG_APL_GES();
  else if (a == "DIR") goes_on = LAG_APL_DIR();
  else if (a == "BAN") goes_on = LAG_APL_BAN();
  else if (a == "INV") goes_on = LAG_APL_INV();
  return goes_on && !esc_waiting();
}

void ZQCRIT() {
  if (esc_waiting() || runner::script_cancelled() || option_flag("lNoCrit")) return;
  if (!ask_criteria()) set_flag("SALIR", true);
}

}  // namespace reports
