#include "shell/main_window.h"

#include <filesystem>
#include <fstream>

#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "shell/login.h"
#include "shell/menu_table.h"
#include "shell/users.h"
#include "ui/alert.h"
#include "ui/main_window.h"
#include "ui/owner_menu.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

kit::Frame*& running() {
  static kit::Frame* frame = nullptr;
  return frame;
}

std::string centred(const std::string& s, size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  const size_t left = (width - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

// Calls a routine of another part of the program by name; one that is not
// there yet tells the user instead of failing.
void call_option(const std::string& name, xb::Args args = {}) {
  if (!xb::function_exists(name)) {
    kit::msg_info("Opción no disponible en esta versión: " + name, "Atención.....");
    return;
  }
  run_handled([&] {
    xb::Args a = args;
    xb::call_function(name, a);
  });
}

// The help settings SETHELPFILE and SETHELPTOPIC keep.
std::string& help_file() {
  static std::string f;
  return f;
}
std::string& help_title() {
  static std::string t = "CHM Torvinella Help";
  return t;
}
std::string& help_topic() {
  static std::string t;
  return t;
}

void MENUPOP() {
  kit::Frame* f = main_window();
  if (!f) return;
  kit::Menu m = f->new_popup();
  kit::MenuItem change = m.item("Cambio de Período", [] { call_option("ZQINI11"); }, {}, "Mn_CambPer");
  if (xb::get_var("LDISABLPUCP").l()) change.enable(false);
  m.item("Plan Unico de Cuentas", [] { call_option("ARBOLLIBAUX"); }, {}, "Mn_Transac");
  m.pop_up();
}

void MENUPOP2() {
  kit::Frame* f = main_window();
  if (!f) return;
  kit::Menu m = f->new_popup();
  m.item("Chat", [] { call_option("EJECUTAR", {xb::Value::str("Soporte.scr"), xb::Value::integer(1)}); }, {},
         "Mn_Chat");
  m.item("Foro", [] { call_option("EJECUTAR", {xb::Value::str("Soporte.scr"), xb::Value::integer(2)}); }, {},
         "Mn_Foro");
  m.pop_up();
}

void ACERCADE(const std::string& title, const std::string& version) {
  kit::Dialog dlg("ACERCADE", "Acerca de " + title);
  dlg.bitmap(10, "PRUEBA\\_QLVFONDOS\\Logo.png");
  dlg.say(11, title);
  dlg.say(12, "Versión " + version);
  dlg.say(13, "Todos los derechos reservados.");
  dlg.say(14, kMakerWeb);
  dlg.button(1, "OK", [&] { dlg.end(1); }).default_button();
  dlg.activate();
}

void add_toolbar(kit::Frame& frame) {
  frame.add_button("PRUEBA\\_QLVFONDOS\\CALC2", "Calculadora", [] { call_option("CALCULADORA"); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\CALEND2", "Calendario", [] { call_option("MICALENDAR"); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\Empres2", "Seleccionar Empresa", [] { call_option("ZQINI31"); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\CambFech2", "Cambio de Período", [] { MENUPOP(); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\Automant2", "Automantenimiento general", [] { call_option("ZQINI36"); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\Backup1", "Respaldar/Restaurar - Backup general",
                   [] { call_option("SELEBACRES"); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\Help2", "Ayuda en línea",
                   [] { call_option("HELPINDEX", {xb::Value::str("QlvVsl32.chm"), xb::Value::str("HTMLHelp")}); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\Soporte01", "Soporte en Línea", [] { MENUPOP2(); });
  frame.add_button("PRUEBA\\_QLVFONDOS\\Salir2", "Cerrar la aplicación", [] {
    if (kit::Frame* f = main_window()) {
      if (ask_end_session()) f->close();
    }
  });
}

void add_status_bar(kit::Frame& frame) {
  frame.set_message("Seleccione su opción");
  frame.add_message_item(xb::get_var("USER").s().substr(0, 12), 105, [] { LASTERMINLS(); });
  frame.add_message_item(kMakerWeb, 190, [] {
    kit::msg_stop(std::string("No está conectado a Internet.") + "\r\n\r\n" +
                      "Por favor conéctese y vuelva a intentarlo.",
                  "Atención.....");
  });
}

// The main window's working settings.
void set_window_defaults() {
  xb::declare_public("G_FECHA", xb::Value::date(xb::today()), true);
  xb::declare_public("G_APL", xb::Value::str("GES"), true);
  xb::Settings& s = xb::settings();
  s.date_format = "dd-mm-yyyy";
  s.epoch = 1950;
  s.exclusive = false;
  s.deleted = true;
  help_file() = "QlvVsl32.chm";
  help_title() = "Ayuda Torvinella";
}

// Puts the main window in place for INICIAL's run and takes it away after.
class RunningWindow {
 public:
  explicit RunningWindow(kit::Frame& f) {
    running() = &f;
  }
  ~RunningWindow() {
    running() = nullptr;
  }
  RunningWindow(const RunningWindow&) = delete;
  RunningWindow& operator=(const RunningWindow&) = delete;
};

// A SET KEY handler whose body is C++ code.
class KeyBlock : public xb::Block {
 public:
  explicit KeyBlock(std::function<void()> fn) : fn_(std::move(fn)) {}
  xb::Value call(xb::Args&) override {
    fn_();
    return xb::Value();
  }

 private:
  std::function<void()> fn_;
};

xb::Value key_block(std::function<void()> fn) { return xb::Value::block(std::make_shared<KeyBlock>(std::move(fn))); }

// F5 shows the memory figures, Ctrl+F5 the open work areas, while the
// window runs; F3 is left free. Cleared when the window ends.
class FunctionKeys {
 public:
  FunctionKeys() {
    xb::set_key(xb::K_F5, key_block([] { CHECKMIMEMORIA(); }));
    xb::set_key(kCtrlF5, key_block([] { call_option("CHECKALIAS"); }));
    xb::set_key(xb::K_F3, xb::Value());
  }
  ~FunctionKeys() {
    xb::set_key(xb::K_F5, xb::Value());
    xb::set_key(kCtrlF5, xb::Value());
  }
  FunctionKeys(const FunctionKeys&) = delete;
  FunctionKeys& operator=(const FunctionKeys&) = delete;

 private:
  static constexpr int kCtrlF5 = xb::K_CTRL_F1 - 4;
};

xb::Value nil_of(const std::function<void()>& fn) {
  fn();
  return xb::Value();
}

}  // namespace

kit::Frame* main_window() { return running(); }

std::string background_picture() {
  const std::string folder = "PRUEBA\\_QLVFONDOS\\";
  if (auto ini = xb::find_file(folder + "Fondo.ini")) {
    std::ifstream in(*ini, std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), 512);
    head.resize(static_cast<size_t>(in.gcount()));
    const std::string name = xb::alltrim_text(head.substr(0, head.find_first_of(std::string("\r\n\0", 3))));
    if (!name.empty() && xb::is_plain_file_name(name) && xb::find_file(folder + name)) return folder + name;
  }
  return folder + "Fondo.bmp";
}

bool ask_end_session() {
  kit::beep();
  ui::AlertOptions o;
  o.message = kCloseQuestion;
  o.buttons = {"   &Si   ", "   &No   "};
  o.title = "Seleccione su opción";
  return ui::ALERT(o) == 1;
}

void BLOQUEAMENU(bool lock) {
  kit::Frame* f = main_window();
  if (!f) return;
  f->lock(lock);
  for (BuiltItem& it : built_items())
    if (it.cargo == 0) it.item.enable(false);
}

std::string say_bar_text(const std::string& company, const std::string& period) {
  std::string doubled;
  for (char c : company) {
    doubled += c;
    if (c == '&') doubled += '&';
  }
  return centred(xb::alltrim_text(doubled), 45) + "\n" + centred("[ " + period + " ]", 90);
}

void TEXTOSAYBAR(const std::string& company, const std::string& period) {
  if (kit::Frame* f = main_window())
    f->set_bar_text(say_bar_text(company, period), kit::rgb(0, 0, 118), kit::rgb(245, 245, 245));
}

void LASTERMINLS() {
  const std::string folder = xb::alltrim_text(xb::get_var("G_CAMINO").s());
  if (folder.empty()) return;
  const std::string path = xb::resolve_path(folder + "\\ZQusers.dbf");
  if (!std::filesystem::exists(path)) return;
  std::vector<std::string> lines;
  try {
    dbf::WorkAreas areas;
    dbf::WorkArea& wa = areas.open(path, "USUARIOS", {false, true, true});
    const int term = wa.field_index("TERMINAL"), active = wa.field_index("ACTIVO");
    if (term < 0 || active < 0) return;
    for (wa.go_top(); !wa.eof(); wa.skip(1))
      lines.push_back(xb::alltrim_text(wa.get(term).s()) + "    " + xb::alltrim_text(wa.get(active).s()));
  } catch (const std::exception&) {
    return;
  }
  kit::Dialog dlg("Dlg_Termin1", "Terminales");
  dlg.set_position(220, 380);
  dlg.say(10, "TERMINAL          ESTADO");
  dlg.list(11, lines);
  dlg.button(1, "&Chat", [&] {
    dlg.end(1);
    call_option("CHATTERM");
  }).set_tooltip("Iniciar Chat entre Terminales");
  dlg.button(2, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
}

void CHECKMIMEMORIA() {
  long pages = 0, rss = 0;
  if (std::ifstream statm("/proc/self/statm"); statm) statm >> pages >> rss;
  const long kb = rss * 4;
  kit::msg_info("MemUsed: " + std::to_string(kb) + " KB\nMemMax : " + std::to_string(pages * 4) +
                    " KB\nResources: 100%\nMemory(0): " + std::to_string(kb) + "\nMemory(2): " +
                    std::to_string(kb) + "\nEMS(Mín.100): 0",
                "Memoria");
}

void INICIAL() {
  set_window_defaults();
  kit::Frame frame(kProductTitle, "MAIN");
  RunningWindow in_place(frame);
  FunctionKeys keys;
  frame.set_background(background_picture());
  ACTIVAMENU(frame);
  // Menus in the program's colours, the bar's empty part white.
  ui::apply_owner_menus(frame, ui::main_menu_colors(), kit::rgb(255, 255, 255));
  add_toolbar(frame);
  add_status_bar(frame);
  frame.on_close([] { return ask_end_session(); });
  frame.on_first_show([] {
    xb::declare_public("ESCOGIO_EMPRESA", xb::Value::logical(false), true);
    // The company selection, under whichever name its module registered.
    for (const char* name : {"ZQINI31", "SELECEMPR"})
      if (xb::function_exists(name)) {
        run_handled([name] { xb::call_function(name); });
        break;
      }
  });
  frame.run();
}

void init_main_window() {
  static bool done = false;
  if (done) return;
  done = true;
  ui::register_owner_menu_functions();
  register_users_functions();
  xb::register_functions({
      {"INICIAL", [](xb::Args&) { return nil_of(INICIAL); }},
      {"ZQPAS", [](xb::Args&) { return nil_of(ZQPAS); }},
      {"LGETPASSWORD",
       [](xb::Args&) {
         auto users = load_users(users_table_path());
         const int i = LGETPASSWORD(users);
         if (i >= 0) log_in(users[i]);
         return xb::Value::logical(i >= 0);
       }},
      {"BLOQUEAMENU", [](xb::Args& a) { return nil_of([&] { BLOQUEAMENU(xb::arg(a, 0).l()); }); }},
      {"TEXTOSAYBAR",
       [](xb::Args& a) { return nil_of([&] { TEXTOSAYBAR(xb::arg(a, 0).s(), xb::arg(a, 1).s()); }); }},
      {"MENUPOP", [](xb::Args&) { return nil_of(MENUPOP); }},
      {"MENUPOP2", [](xb::Args&) { return nil_of(MENUPOP2); }},
      {"LASTERMINLS", [](xb::Args&) { return nil_of(LASTERMINLS); }},
      {"CHECKMIMEMORIA", [](xb::Args&) { return nil_of(CHECKMIMEMORIA); }},
      {"SALIRMAIN",
       [](xb::Args&) {
         if (kit::Frame* f = main_window())
           if (ask_end_session()) f->close();
         return xb::Value();
       }},
      {"SETHELPFILE",
       [](xb::Args& a) {
         xb::Value old = xb::Value::str(help_file());
         if (xb::arg(a, 0).is_str()) help_file() = xb::arg(a, 0).s();
         help_title() = xb::arg(a, 1).is_str() ? xb::arg(a, 1).s() : std::string("CHM Torvinella Help");
         return old;
       }},
      {"SETHELPTOPIC",
       [](xb::Args& a) {
         xb::Value old = xb::Value::str(help_topic());
         if (xb::arg(a, 0).is_str()) help_topic() = xb::arg(a, 0).s();
         return old;
       }},
      {"HELPINDEX",
       [](xb::Args&) {
         kit::msg_info("La ayuda en línea no está disponible en este sistema.", help_title());
         return xb::Value();
       }},
      {"GETSYSFONT", [](xb::Args&) { return xb::Value::str("Ms Sans Serif"); }},
      {"ACERCADE",
       [](xb::Args& a) {
         return nil_of([&] {
           ACERCADE(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string(kProductTitle),
                    xb::arg(a, 1).is_str() ? xb::arg(a, 1).s() : std::string(kProductVersion));
         });
       }},
      {"DERECHOSAUT", [](xb::Args&) { return nil_of([] { ACERCADE(kProductTitle, kProductVersion); }); }},
  });
}

}  // namespace shell
