#include "reports/runner/reports.h"

#include "common/routine_args.h"
#include "kit/dialog.h"
#include "reports/criteria/criteria.h"
#include "reports/criteria/report_range.h"
#include "reports/criteria/report_vars.h"
#include "reports/criteria/wildcard.h"
#include "reports/runner/output_setup.h"
#include "reports/runner/report_file.h"
#include "reports/runner/report_launchers.h"
#include "reports/runner/report_runner.h"
#include "ui/objects.h"
#include "xbase/functions.h"

namespace reports {

namespace {

using common::int_arg;
using common::log_arg;
using common::text_arg;
using xb::Args;
using xb::Value;

using common::none;

// A criteria step by name: scripts read its answer in SALIR or LCANCSELE.
Value step(bool (*fn)()) {
  (void)fn();
  return Value();
}

// VALMAYOR(lower, upper): the upper value to keep ("=" becomes the lower
// one), or .F. when the pair is refused.
Value valmayor(Args& a) {
  std::string upper = text_arg(a, 1);
  if (!VALMAYOR(text_arg(a, 0), upper)) return Value::logical(false);
  return Value::str(upper);
}

// FINDLGRANG(cancelled, dialog): ends a range dialog held in a value.
Value findlgrang(Args& a) {
  if (kit::Dialog* d = ui::dialog_in(xb::arg(a, 1))) FINDLGRANG(log_arg(a, 0, true), *d);
  else set_flag("LCANCSELE", log_arg(a, 0, true));
  return Value();
}

}  // namespace

void init_reports() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_functions({
      {"ZQCUERPO", [](Args&) { return none(ZQCUERPO); }},
      {"ZQCONFIR", [](Args& a) { ZQCONFIR(log_arg(a, 0, true)); return Value(); }},
      {"ZQPONFEC", [](Args& a) { ZQPONFEC(int_arg(a, 0, 0), int_arg(a, 1, 80)); return Value(); }},
      {"ZQTITULO", [](Args&) { return none(ZQTITULO); }},
      {"ARCHINFORME", [](Args&) { return Value::str(ARCHINFORME()); }},
      {"NEWINF1", [](Args&) { return none(NEWINF1); }},
      {"NEWINF2", [](Args&) { return none(NEWINF2); }},
      {"ZQCRIT", [](Args&) { return none(ZQCRIT); }},
      {"LAG_APL_CON", [](Args&) { return step(LAG_APL_CON); }},
      {"LAG_APL_GES", [](Args&) { return step(LAG_APL_GES); }},
      {"LAG_APL_DIR", [](Args&) { return step(LAG_APL_DIR); }},
      {"LAG_APL_BAN", [](Args&) { return step(LAG_APL_BAN); }},
      {"LAG_APL_INV", [](Args&) { return step(LAG_APL_INV); }},
      {"LAG_APL_COB", [](Args&) { return step(LAG_APL_COB); }},
      {"CRITGES1", [](Args&) { return step(CRITGES1); }},
      {"CRITGES2", [](Args&) { return step(CRITGES2); }},
      {"CRITCOBPAG1", [](Args&) { return step(CRITCOBPAG1); }},
      {"ZQFECDOC", [](Args&) { return Value::integer(ZQFECDOC()); }},
      {"ZQCLANUM", [](Args&) { return step(ZQCLANUM); }},
      {"ZQRESDET", [](Args&) { return step(ZQRESDET); }},
      {"ZQRANGO", [](Args& a) { (void)ZQRANGO(log_arg(a, 0, false)); return Value(); }},
      {"ZQSELIMA", [](Args&) { (void)ZQSELIMA(); return Value(); }},
      {"ES_IMAGEN", [](Args& a) { return Value::logical(ES_IMAGEN(text_arg(a, 0))); }},
      {"EQUAL", [](Args& a) { return Value::logical(EQUAL(text_arg(a, 0), text_arg(a, 1))); }},
      {"VALMAYOR", valmayor},
      {"FINDLGRANG", findlgrang},
      {"ACTIVAOGET3", [](Args& a) { return Value::logical(ACTIVAOGET3(int_arg(a, 0, 1))); }},
  });
}

}  // namespace reports
