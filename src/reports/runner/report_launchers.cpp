#include "reports/runner/report_launchers.h"

#include <string>

#include "reports/criteria/report_vars.h"
#include "reports/paging/report_text_helpers.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace reports {

using xb::Value;

namespace {

// Runs "zqInfor" with the launch flags set, and clears them however it ends.
void launch(const char* report_key, bool direct_only) {
  set_text("G_APL", "GES");
  set_number("N_MENU", 5);
  set_number("OPCION", 1);
  set_text("MODULO", "ZQGES51");
  set_text("CKEYINF1", "25");
  set_text("CKEYINF3", report_key);
  set_flag("LNOWAITINF", true);
  if (direct_only) {
    set_text("M_APLICA", "V");
    set_option("lSoloApuDir", Value::logical(true));
    runner::forget_cached_script("ZQP");
  }
  struct ClearFlags {
    bool direct;
    ~ClearFlags() {
      set_flag("LNOWAITINF", false);
      if (direct) set_option("lSoloApuDir", Value::logical(false));
    }
  } clear{direct_only};
  runner::EJECUTAR("zqInfor");
}

void show_result() {
  if (runner::script_cancelled()) return;
  if (xb::function_exists("PRINTLEAME")) xb::call_function("PRINTLEAME", {xb::get_var("B_TXT")});
  else common::EDITAR();
}

}  // namespace

void NEWINF1() {
  launch("ENTRG", false);
  show_result();
  if (runner::script_cancelled()) return;
  runner::forget_cached_script("zqEntrg2");
  runner::EJECUTAR("zqEntrg2");
}

void NEWINF2() {
  launch("PROVN", true);
  show_result();
}

}  // namespace reports
