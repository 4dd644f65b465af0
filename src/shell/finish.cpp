// The exit procedure FINAL$. The terminal's sign-off from the company it
// entered (GNEXIT) belongs to the terminal registry and is reached by name.
#include <exception>
#include <string>

#include "dbf/workareas.h"
#include "kit/app.h"
#include "shell/startup.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"

namespace shell {

namespace {

// Runs one step of the exit; an error goes to the handler and the exit goes
// on with the next step, since the process is ending either way.
template <class F>
void exit_step(F&& step) {
  try {
    step();
  } catch (const xb::XbError& e) {
    try {
      xb::raise(*e.error());
    } catch (const xb::QuitRequest&) {
    }
  } catch (const xb::QuitRequest&) {
  } catch (const std::exception& e) {  // a table that failed under us
    xb::Error err;
    err.description = e.what();
    err.operation = "FINAL$";
    err.can_default = true;
    try {
      xb::raise(err);
    } catch (const xb::QuitRequest&) {
    }
  }
}

}  // namespace

void FINAL_() {
  // The company's structure-migration guard.
  exit_step([] { xb::ferase_file(xb::get_var("G_CAMINO").s() + "aSemaf1.cnt"); });
  exit_step([] {
    if (xb::function_exists("GNEXIT")) xb::call_function("GNEXIT");
  });
  exit_step(close_splash);
  exit_step(kit::process_events);
  exit_step([] { dbf::workareas().close_all(); });  // commits, then closes
}

}  // namespace shell
