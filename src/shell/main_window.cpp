#include "shell/main_window.h"

#include <filesystem>
#include <fstream>

#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/keyboard.h"
#include "kit/input_hooks.h"
#include "kit/msgbox.h"
#include "kit/timer.h"
#include "shell/login.h"
#include "shell/menu_table.h"
#include "shell/missing_option.h"
#include "shell/running_frame.h"
#include "shell/runtime_listing.h"
#include "shell/state_dump.h"
#include "shell/users.h"
#include "shell/window_objects.h"
#include "ui/alert.h"
#include "ui/main_window.h"
#include "ui/owner_menu.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/settings.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

// The running main window and the pieces its routines reach.
struct Running {
  kit::Menu period_menu, support_menu;  // the bar's pop-ups
  int company_item = 0;                 // the status bar's company item
};

Running& running() {
  static Running r;
  return r;
}

// The bar buttons that open pop-ups.
constexpr int kPeriodButton = 4;
constexpr int kSupportButton = 8;
const char* const kPictures = "PRUEBA\\_QLVFONDOS\\";

std::string centred(const std::string& s, size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  const size_t left = (width - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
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

void ACERCADE(const std::string& title, const std::string& version) {
  kit::Dialog dlg("ACERCADE", "Acerca de " + title);
  dlg.bitmap(10, picture_file(std::string(kPictures) + "Logo"));
  dlg.say(11, title);
  dlg.say(12, "Versión " + version);
  dlg.say(13, "Todos los derechos reservados.");
  dlg.say(14, kMakerWeb);
  dlg.button(1, "&OK", [&] { dlg.end(1); }).default_button();
  dlg.activate();
}

// One bar button: its picture (a name of the pictures folder), its tooltip
// (also what a missing routine's message calls it) and what it does.
struct BarButton {
  const char* picture;
  const char* tooltip;
  kit::Action action;
  int width = 51;
};

std::vector<BarButton> bar_buttons() {
  auto option = [](const char* text, const char* routine, xb::Args args = {}) {
    return [=] { run_option(text, routine, args); };
  };
  return {
      {"CALC2", "Calculadora", option("Calculadora", "CALCUL")},
      {"CALEND2", "Calendario", option("Calendario", "MICALENDAR")},
      {"Empres2", "Seleccionar Empresa", option("Seleccionar Empresa", "ZQINI31")},
      {"CambFech2", "Cambio de Período", [] { MENUPOP(); }},
      {"Automant2", "Automantenimiento general", option("Automantenimiento general", "ZQINI36")},
      {"Backup1", "Respaldar/Restaurar - Backup general",
       option("Respaldar/Restaurar - Backup general", "SELEBACRES")},
      {"Help2", "Ayuda en línea",
       option("Ayuda en línea", "HELPINDEX", {xb::Value::str("QlvVsl32.chm"), xb::Value::str("HTMLHelp")})},
      {"Soporte01", "Soporte en Línea", [] { MENUPOP2(); }, 54},
      {"Salir2", "Cerrar la aplicación",
       [] {
         if (kit::Frame* f = main_window())
           if (ask_end_session()) f->close();
       }},
  };
}

// The bar's buttons, their pop-up menus and the publics OBARWIN and
// OBTNB1.. that reach them.
void add_toolbar(kit::Frame& frame) {
  const std::string folder = kPictures;
  int number = 0;
  for (BarButton& b : bar_buttons()) {
    number = frame.add_button(picture_file(folder + b.picture), b.tooltip, b.action, b.width, 60);
    xb::declare_public("OBTNB" + std::to_string(number), button_object(number, b.tooltip, b.action), true);
  }
  xb::declare_public("OBARWIN", button_bar_object(), true);
  Running& r = running();
  r.period_menu = frame.new_popup();
  r.period_menu.item("Cambio de Período", [] { run_option("Cambio de Período", "ZQINI11"); }, {},
                     picture_file(folder + "Mn_CambPer"));
  r.period_menu.item("Plan Unico de Cuentas", [] { run_option("Plan Unico de Cuentas", "ARBOLLIBAUX"); }, {},
                     picture_file(folder + "Mn_Transac"));
  // The support chat and forum run in a script interpreter of their own
  // that this system does not have: the user is told so.
  r.support_menu = frame.new_popup();
  r.support_menu.item("Chat", [] { tell_option_unavailable("Chat", {}); }, {}, picture_file(folder + "Mn_Chat"));
  r.support_menu.item("Foro", [] { tell_option_unavailable("Foro", {}); }, {}, picture_file(folder + "Mn_Foro"));
}

// Opens a bar pop-up just below its button.
void pop_up_below(kit::Menu& menu, int button) {
  kit::Frame* f = main_window();
  if (!f) return;
  const kit::Rect r = f->button_rect(button);
  menu.pop_up(r.x, r.y + r.h);
}

// The status bar's keyboard-state and date indicators, kept current by a
// timer while the window runs.
class StatusIndicators {
 public:
  explicit StatusIndicators(kit::Frame& frame)
      : frame_(frame),
        caps_(frame.add_message_item("Mayús", 48)),
        num_(frame.add_message_item("Num", 40)),
        ins_(frame.add_message_item("Ins", 36)),
        date_(frame.add_message_item(xb::day_to_text(xb::today()), 80)),
        timer_(500, [this] { update(); }) {
    update();
    timer_.start();
  }
  void update() {
    const kit::LockKeys locks = kit::lock_keys();
    frame_.enable_message_item(caps_, locks.caps);
    frame_.enable_message_item(num_, locks.num);
    frame_.enable_message_item(ins_, xb::get_set(xb::_SET_INSERT).l());
    frame_.set_message_item(date_, xb::day_to_text(xb::today()));
  }

 private:
  kit::Frame& frame_;
  int caps_, num_, ins_, date_;
  kit::Timer timer_;
};

void add_status_bar(kit::Frame& frame) {
  frame.set_message("Seleccione su opción");
  const int terminal = frame.add_message_item(xb::get_var("USER").s().substr(0, 12), 105, [] { LASTERMINLS(); });
  const int web = frame.add_message_item(kMakerWeb, 190, [] {
    kit::msg_stop(std::string("No está conectado a Internet.") + "\r\n\r\n" +
                      "Por favor conéctese y vuelva a intentarlo.",
                  "Atención.....");
  });
  // On a small screen the company and period, the date and the keyboard
  // state matter more: the web address, then the terminal, give way.
  frame.let_message_item_give_way(web);
  frame.let_message_item_give_way(terminal);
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
  xb::change_set(xb::_SET_WRAP, xb::Value::logical(true));
  help_file() = "QlvVsl32.chm";
  help_title() = "Ayuda Torvinella";
}

// Puts the main window in place for INICIAL's run and takes it away after;
// OWIN and OMENUWIN reach it meanwhile (and do nothing after).
class RunningWindow {
 public:
  explicit RunningWindow(kit::Frame& f) {
    running() = Running{};
    set_main_window(&f);
    xb::declare_public("OWIN", frame_object(), true);
    xb::declare_public("OMENUWIN", menu_bar_object(), true);
  }
  ~RunningWindow() {
    set_main_window(nullptr);
    running() = Running{};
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
    xb::set_key(kCtrlF5, key_block([] { run_option("Alias actual", "CHECKALIAS"); }));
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

void MENUPOP() {
  Running& r = running();
  if (!main_window()) return;
  // An item the user has no right to keeps the first entry disabled.
  for (kit::MenuItem& it : r.period_menu.items())
    if (it.text() == "Cambio de Período") it.enable(!xb::get_var("LDISABLPUCP").l());
  pop_up_below(r.period_menu, kPeriodButton);
}

void MENUPOP2() {
  Running& r = running();
  if (main_window()) pop_up_below(r.support_menu, kSupportButton);
}

kit::Rect shown_bar_popup() {
  const Running& r = running();
  const kit::Rect period = r.period_menu.geometry();
  return period.w > 0 ? period : r.support_menu.geometry();
}

std::string picture_file(const std::string& name) {
  for (const char* ext : {"", ".png", ".bmp", ".xpm", ".ico", ".jpg"})
    if (auto found = xb::find_file(name + ext)) {
      std::error_code ec;
      const std::filesystem::path full = std::filesystem::absolute(*found, ec);
      return ec ? *found : full.string();
    }
  return {};
}

std::string status_company_text(const std::string& company, const std::string& period) {
  // The status bar has little room: blanks that align columns elsewhere go.
  auto compact = [](const std::string& s) {
    std::string out;
    for (char c : xb::alltrim_text(s))
      if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
  };
  return compact(company) + "   [ " + compact(period) + " ]";
}

std::string background_picture() {
  const std::string folder = kPictures;
  if (auto ini = xb::find_file(folder + "Fondo.ini")) {
    std::ifstream in(*ini, std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), 512);
    head.resize(static_cast<size_t>(in.gcount()));
    const std::string name = xb::alltrim_text(head.substr(0, head.find_first_of(std::string("\r\n\0", 3))));
    if (!name.empty() && xb::is_plain_file_name(name)) {
      const std::string named = picture_file(folder + name);
      if (!named.empty()) return named;
    }
  }
  return picture_file(folder + "Fondo");
}

bool ask_end_session() {
  kit::beep();
  ui::AlertOptions o;
  o.message = kCloseQuestion;
  o.buttons = {"   &Sí   ", "   &No   "};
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
  Running& r = running();
  kit::Frame* f = main_window();
  if (!f) return;
  f->set_bar_text(say_bar_text(company, period), kSayBarText, kSayBarBack);
  // The status bar repeats them, so they stay in sight under open windows.
  f->set_message_item(r.company_item, status_company_text(company, period));
}

void LASTERMINLS() {
  const std::string folder = xb::alltrim_text(xb::get_var("G_CAMINO").s());
  if (folder.empty()) return;
  const std::string path = xb::resolve_path(folder + "\\ZQusers.dbf");
  if (!std::filesystem::exists(path)) return;
  std::vector<std::pair<std::string, std::string>> rows;  // terminal, state
  try {
    dbf::WorkAreas areas;
    dbf::WorkArea& wa = areas.open(path, "USUARIOS", {false, true, true});
    const int term = wa.field_index("TERMINAL"), active = wa.field_index("ACTIVO");
    if (term < 0 || active < 0) return;
    for (wa.go_top(); !wa.eof(); wa.skip(1))
      rows.emplace_back(xb::alltrim_text(wa.get(term).s()), xb::alltrim_text(wa.get(active).s()));
  } catch (const std::exception&) {
    return;
  }
  kit::Dialog dlg("Dlg_Termin1", "Terminales");
  dlg.set_position(220, 380);
  kit::Grid grid = dlg.grid(11);
  grid.columns({"TERMINAL", "ESTADO"}, {170, 90});
  grid.source(static_cast<int>(rows.size()), [&rows](int row, int col) {
    const auto& r = rows[static_cast<size_t>(row - 1)];
    return col == 1 ? r.first : r.second;
  });
  dlg.button(1, "&Chat", [&] {
    dlg.end(1);
    run_option("Chat", "CHATTERM");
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
  frame.set_icon(picture_file("Torvinel"));
  frame.set_background(background_picture());
  // The logo, half blended into the background, a little right of the
  // centre and above it.
  frame.set_logo(picture_file(std::string(kPictures) + "Logo"), 13, -60, 0.5);
  ACTIVAMENU(frame);
  // Menus in the program's colours, the bar's empty part white.
  ui::apply_owner_menus(frame, ui::main_menu_colors(), kit::rgb(255, 255, 255));
  add_toolbar(frame);
  add_status_bar(frame);
  StatusIndicators indicators(frame);
  // The company and period, at the left of the status bar's items.
  running().company_item = frame.add_message_item("", 0, {}, true);
  xb::declare_public("OSAYBAR", say_bar_object(), true);
  frame.on_close([] { return ask_end_session(); });
  frame.on_first_show([] {
    xb::declare_public("ESCOGIO_EMPRESA", xb::Value::logical(false), true);
    // The company selection, under whichever name its module registered.
    for (const char* name : {"ZQINI31", "SELECEMPR"})
      if (xb::function_exists(name)) {
        run_handled([name] { xb::call_function(name); });
        break;
      }
    // Support and tests read the state as the main window left it.
    dump_state_if_asked(runtime_listing());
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
      {"BOTON_ON", [](xb::Args& a) { return nil_of([&] { set_bar_button_on(xb::arg(a, 0), true); }); }},
      {"BOTON_OFF", [](xb::Args& a) { return nil_of([&] { set_bar_button_on(xb::arg(a, 0), false); }); }},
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
