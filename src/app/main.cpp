// ZQ: the program. Starts every subsystem's routines in dependency order,
// then the entry procedure INICIO with the terminal identity given as the
// first argument; the exit procedure runs however the start ends. The
// current folder must be the program folder.
//
// Without a screen the program says how to get one, unless a scenario is to
// be played (ZQ_SCENARIO): then it runs on Qt's offscreen platform.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accounting/accounting.h"
#include "cards/cards.h"
#include "inventory/inventory.h"
#include "pos/pos.h"
#include "purchases/purchases.h"
#include "sales/sales.h"
#include "common/common.h"
#include "data/companies.h"
#include "data/data.h"
#include "dbf/engine.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "kit/routines.h"
#include "kit/scenario_run.h"
#include "reports/runner/reports.h"
#include "reports/viewer/viewer.h"
#include "runner/runner.h"
#include "posting/posting.h"
#include "shared_start/shared_start.h"
#include "shell/main_window.h"
#include "shell/shell_functions.h"
#include "shell/startup.h"
#include "ui/ui.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"

namespace {

bool has_screen() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

bool scenario_asked() {
  const char* v = std::getenv("ZQ_SCENARIO");
  return v && *v;
}

}  // namespace

int main(int argc, char** argv) {
  if (!has_screen() && !scenario_asked()) {
    std::fputs(xb::cp1252_to_utf8(
                   "ZQ necesita una pantalla y no hay ninguna (DISPLAY y WAYLAND_DISPLAY vacías).\n"
                   "Ejecútelo en un escritorio gráfico, o con una pantalla virtual:\n"
                   "  xvfb-run -a bash scripts/run.sh\n"
                   "o indique la pantalla con DISPLAY=:0. Sin pantalla puede reproducir un escenario:\n"
                   "  QT_QPA_PLATFORM=offscreen ZQ_SCENARIO=archivo.scn ZQ_TRANSCRIPT=salida.txt ZQ\n")
                   .c_str(),
               stderr);
    return 2;
  }
  if (!has_screen()) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  // Every module's routines by name, in dependency order: the first
  // registration of a name wins, and the kit's own routines come last.
  xb::init_runtime();
  dbf::init_engine();
  // What the engine says without stopping (indexes a read-only open must
  // read around) reaches the user as a message.
  dbf::set_notice_handler([](const std::string& text) { kit::msg_alert(text); });
  runner::init_runner();
  ui::init_ui();
  // The table listings the screens print, the shared helpers, the report
  // paging and the other subsystems over the shared helpers.
  shared_start::start_shared_helpers();
  data::init_data();
  data::init_companies();
  shell::register_shell_functions();
  shell::register_startup_functions();
  shell::init_main_window();
  // Later subsystems: one init call each, here, in dependency order.
  accounting::init_accounting();
  inventory::init_inventory();
  cards::init_cards();
  sales::init_sales();
  purchases::init_purchases();
  pos::init_pos();
  posting::init_posting();
  reports::init_reports();
  viewer::init_viewer();
  kit::register_kit_routines();

  kit::ensure_app();
  std::string error;
  auto scenario = kit::ScenarioRun::from_environment(error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", xb::cp1252_to_utf8(error).c_str());
    return 2;
  }
  // The terminal identity comes as it was typed; names are CP1252 inside.
  const std::string argument = argc > 1 ? xb::utf8_to_cp1252(argv[1]) : std::string();
  const int status = shell::run_program(argument);
  const int played = scenario ? scenario->finish() : 0;
  return played != 0 ? played : status;
}
