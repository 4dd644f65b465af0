#include "shell/startup.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/desktop.h"
#include "kit/input_hooks.h"
#include "kit/single_instance.h"
#include "runner/tpublic.h"
#include "shell/addons.h"
#include "shell/fatal_start.h"
#include "shell/public_state.h"
#include "shell/runtime_listing.h"
#include "shell/special_customer.h"
#include "shell/startup_files.h"
#include "shell/startup_stubs.h"
#include "shell/state_dump.h"
#include "terminal/port_map.h"
#include "ui/main_window.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_files.h"

namespace shell {

namespace {

namespace fs = std::filesystem;
using xb::Value;

// Routines of other modules that the start-up reaches by name. A routine not
// registered when its turn comes is skipped, and the start goes on without
// what it would have done:
//
//   routine   module          called                        without it
//   ERRORSYS  error handler   before INICIO                 the runtime's default answers
//   EJECUTAR  script runner   "ZQINICI.ZQ", after PUBLICWIN the script's publics stay unset
//   ZQPAS     login           after the splash              nobody logs in
//   INICIAL   main window     after the login               the start ends after the splash
//   GNEXIT    terminal registry  in FINAL$                  the registry keeps the terminal active
//   MSGSTOP   screen pieces   fatal paths                   the message goes to standard error
//   ALERT     screen pieces   fatal paths                   the message goes to standard error
constexpr const char* kCallPoints[] = {"ERRORSYS", "EJECUTAR", "ZQPAS", "INICIAL", "MSGSTOP", "ALERT"};

// "# NAME .T." per call point (.F. when it is missing), for the state dump.
std::string call_point_listing() {
  std::string out;
  for (const char* name : kCallPoints)
    out += std::string("# ") + name + (xb::function_exists(name) ? " .T.\n" : " .F.\n");
  return out;
}

bool call_if_registered(std::string_view name, xb::Args args = {}) {
  if (!xb::function_exists(name)) return false;
  xb::call_function(name, args);
  return true;
}


// The one-instance rule: claimed once the publics exist, held until the process ends.
std::unique_ptr<kit::SingleInstance>& instance() {
  static std::unique_ptr<kit::SingleInstance> held;
  return held;
}

constexpr const char* kShowMessage = "SHOWAPPLICATION";

// True when another process runs this program on the same program folder.
// Otherwise this process becomes the one, and a later start's request brings
// its main window to the front.
bool another_instance_running() {
  std::error_code ec;
  fs::path folder = fs::canonical(fs::current_path(), ec);
  auto& held = instance();
  held = std::make_unique<kit::SingleInstance>(folder.string());
  if (!held->primary()) return true;
  held->on_message([](const std::string& message) {
    if (message == kShowMessage) kit::bring_to_front(kProductTitle);
  });
  return false;
}

// ORESMON: the desktop's client rectangle (right and bottom edges as width
// and height).
void fill_screen_container() {
  kit::DesktopArea area = kit::desktop_area();
  auto box = runner::public_container("ORESMON");
  if (!box) box = runner::create_public_container("ORESMON");
  box->set("nTop", Value::num(area.top));
  box->set("nLeft", Value::num(area.left));
  box->set("nAncho", Value::num(area.right));
  box->set("nAlto", Value::num(area.bottom));
  ui::set_screen_width(area.right);
}

// Shows a fatal message of an error nobody handled; the status to end with.
int end_unhandled(const std::string& text) {
  try {
    end_start("MSGSTOP", {Value::str(text), Value::str("Error grave.....")});
  } catch (const xb::QuitRequest& q) {
    return q.exit_code;
  } catch (...) {  // the message box itself failed: standard error has it
  }
  return 1;
}

[[noreturn]] void stop_without(const char* routine, std::string text, xb::Args more = {}) {
  release_addon("QLVDLL1.DLL");
  xb::Args args{Value::str(std::move(text))};
  for (auto& v : more) args.push_back(std::move(v));
  end_start(routine, std::move(args));
}

}  // namespace

void INICIO(std::string_view argument) {
  xb::PrivateFrame frame("INICIO");
  // The start argument, empty when absent, for SETTERMINAL.
  frame.declare("CPROGRAM", Value::str(std::string(argument)));
  // Dialog templates and bitmaps come from the program folder.
  kit::set_program_folder(fs::current_path().string());
  // What the start cannot run without, checked before anything is written:
  // a start that ends here leaves every file as it was.
  if (auto fault = check_program_folder()) end_start_on_fault(*fault);
  xb::declare_public("ODLGMSGINI");
  runner::create_public_container("OAPEJEC")->add("nLinEjec", Value::num(0));
  // Texts are already Spanish and CP1252; shared files need no system
  // settings here (the table engine's locks are the operating system's own).
  xb::ferase_file("p.dbf");
  // Table and input defaults; the table engine, the one driver with its CDX
  // bags, was started by main.
  set_program_defaults(false);
  xb::declare_public("LERRORINIC", Value::logical(false), true);
  xb::declare_public("LSELEEMPRE", Value::logical(false), true);
  xb::ferase_file("Trace.log");
  // QLVDLL1.DLL (missing: the start ends here) and QLVDLL2.DLL.
  load_companion_addons();
  // The edit field being typed in stands out in every window.
  kit::set_focused_edit_color(kit::from_number(16770790));
  recreate_deffac();
  // The users table must be there.
  xb::declare_public("CLAVPASS", Value::num(0), true);
  frame.declare("_FORM");
  if (!xb::find_file("Saclaves.Org"))
    stop_without("ALERT",
                  "Falta archivo controlador de Seguridades.;El sistema ha sido violado.;"
                  "Por favor contáctese con su Distribuidor. * Err");
  // The printer codes of the reports must be there.
  PUBLICWIN();
  if (!xb::find_file("CODCHAR.DBF"))
    stop_without("MSGSTOP", "Falta archivo [CodChar.dbf] necesario para conversión de Informes",
                 {Value::str("Atención.....")});
  {
    Value codes = xb::get_var("ACODIGOS");
    if (!codes.is_array()) {
      codes = Value::array(std::vector<Value>{});
      xb::set_var("ACODIGOS", codes);
    }
    const Value loaded = load_printer_codes();
    for (const auto& pair : loaded.a()->items) codes.a()->items.push_back(pair);
  }
  call_if_registered("EJECUTAR", {Value::str("ZQINICI.ZQ")});
  VARIABPUBL();
  // One program per program folder: a later start hands over and ends.
  fill_screen_container();
  if (another_instance_running()) {
    // The user started it again, most likely because the first window is
    // hidden behind others: say where it runs, then bring it forward.
    std::error_code ec;
    show_by_name("MSGINFO", {Value::str("El programa ya se está ejecutando en este equipo con la carpeta\r\n" +
                                        xb::utf8_to_cp1252(fs::canonical(fs::current_path(), ec).string()) +
                                        "\r\n\r\nSe mostrará la ventana del programa que ya está abierto."),
                             Value::str("Atención")});
    SHOWAPPLICATION();
    return;
  }
  // Every wheel turn over a window reaches USETHEWHEEL by name; without a
  // closure of the window's own the control under the mouse scrolls.
  route_mouse_wheel();
  CHECKCLIESP();
  if (dump_state_if_asked(call_point_listing() + runtime_listing())) return;
  // A misspelt port line is said now, not at the first printing through it.
  common::warn_port_map_faults(false);
  // The splash, the login and the main window, whose loop the program lives in.
  DLGMENINI("Cargando aplicación.....");
  kit::process_events();
  call_if_registered("ZQPAS");
  // The splash goes once the user is in: the main window's loop is where the
  // program then lives, and nothing must stay over it (closing it again from
  // there does nothing).
  close_splash();
  call_if_registered("INICIAL");
}

void SHOWAPPLICATION() {
  auto& held = instance();
  if (held && !held->primary()) {
    held->send(kShowMessage);
    return;
  }
  kit::bring_to_front(kProductTitle);
}

int run_program(std::string_view argument) {
  int status = 0;
  try {
    call_if_registered("ERRORSYS");
    INICIO(argument);
  } catch (const xb::QuitRequest& q) {
    status = q.exit_code;
  } catch (const xb::XbError& e) {
    // Nothing should leave INICIO this way (routines called by name hand
    // their errors to the handler); if one does, the program still says why
    // it ends instead of vanishing.
    status = end_unhandled(unhandled_error_message(*e.error()));
  } catch (const std::exception& e) {  // an engine fault no routine caught
    xb::Error err;
    err.description = e.what();
    status = end_unhandled(unhandled_error_message(err));
  } catch (const xb::BreakSignal&) {
    status = 1;
  }
  FINAL_();
  return status;
}

}  // namespace shell

namespace shell {

void register_startup_functions() {
  using xb::Args;
  xb::register_functions({
      {"FINAL$", [](Args&) { FINAL_(); return Value(); }},
      {"SHOWAPPLICATION", [](Args&) { SHOWAPPLICATION(); return Value(); }},
      {"DLGMENINI",
       [](Args& a) {
         const Value& text = xb::arg(a, 0);
         if (text.is_str()) DLGMENINI(text.s()); else DLGMENINI();
         return xb::get_var("ODLGMSGINI");
       }},
      {"USETHEWHEEL", USETHEWHEEL},
      {"GETN", GETN},
      {"COMPILA", COMPILA},
      {"OLEUNINITIALIZE", OLEUNINITIALIZE},
  });
}

}  // namespace shell
