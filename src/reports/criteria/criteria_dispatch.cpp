#include "reports/criteria/criteria.h"
#include "reports/criteria/report_vars.h"

namespace reports {

void ZQCRIT() {
  if (esc_waiting() || flag("LCANCSELE") || option_flag("lNoCrit")) return;
  const std::string a = area();
  if (a == "CON" || a == "COB" || a == "PAG") LAG_APL_CON();
  else if (a == "GES") LAG_APL_GES();
  else if (a == "DIR") LAG_APL_DIR();
  else if (a == "BAN") LAG_APL_BAN();
  else if (a == "INV") LAG_APL_INV();
  if (!flag("SALIR")) set_flag("SALIR", esc_waiting() || flag("LCANCSELE"));
}

}  // namespace reports
