// The exit procedure FINAL$ and GNEXIT, the terminal's sign-off from the
// company it entered.
#include <exception>
#include <string>

#include "dbf/workareas.h"
#include "kit/app.h"
#include "shell/startup.h"
#include "shell/open_table.h"
#include "xbase/error.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"

namespace shell {

namespace {

using xb::Value;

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

std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

void GNEXIT() {
  if (!xb::get_var("LSELEEMPRE").l() || xb::get_var("LERRORINIC").l()) return;
  // A terminal without a folder name has no row (it is never added).
  const std::string user = xb::get_var("USER").s().substr(0, 12);
  if (user.find_first_not_of(' ') == std::string::npos) return;
  dbf::WorkAreas& w = dbf::workareas();
  const int before = w.selected();
  int area = w.find_alias("usr");
  if (!area) {
    dbf::WorkArea* opened = open_shared(xb::get_var("G_CAMINO").s() + "zqUsers", "usr", "GNEXIT");
    if (!opened) return;
    area = opened->number();
  }
  dbf::WorkArea& usr = *w.area(area);
  const int terminal = usr.field_index("TERMINAL"), activo = usr.field_index("ACTIVO");
  if (terminal >= 0 && activo >= 0) {
    for (usr.go_top(); !usr.eof(); usr.skip(1)) {
      if (padded(usr.get(terminal).s(), 12) != padded(user, 12)) continue;
      if (usr.lock_record()) {
        usr.put(activo, Value::str("N"));
        usr.commit();
        usr.unlock_record(usr.recno());
      }
      break;
    }
  }
  w.close(area);
  w.select(before);
}

void FINAL_() {
  // The company's structure-migration guard.
  exit_step([] { xb::ferase_file(xb::get_var("G_CAMINO").s() + "aSemaf1.cnt"); });
  exit_step(GNEXIT);
  exit_step(close_splash);
  exit_step(kit::process_events);
  exit_step([] { dbf::workareas().close_all(); });  // commits, then closes
}

}  // namespace shell
