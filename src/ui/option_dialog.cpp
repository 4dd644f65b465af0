#include "ui/option_dialog.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/painter.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

std::vector<Value>& prompts_list() {
  Value v = xb::get_var("AMENUPROMPTS");
  if (!v.is_array()) {
    xb::declare_public("AMENUPROMPTS", Value::array(std::vector<Value>{}), true);
    v = xb::get_var("AMENUPROMPTS");
  }
  return v.a()->items;
}

}  // namespace

std::string prompt_caption(const std::string& text) {
  if (const size_t dollar = text.find('$'); dollar != std::string::npos) {
    std::string t = text;
    t[dollar] = '&';
    return t;
  }
  return "&" + xb::alltrim_text(text);
}

void PROMPT(int row, int column, const std::string& text) {
  prompts_list().push_back(
      Value::array({Value::integer(row), Value::integer(column), Value::str(prompt_caption(text))}));
}

double CALCULANCH2(const std::string& text) {
  const double m = kit::text_width("M");
  const double raw = 0.39177489 * m * static_cast<double>(xb::alltrim_text(text).size()) + 4.15151120;
  return raw > 120 ? raw / 6.5 : raw / 4.5;
}

double NFACTORALTO(int prompts) {
  static const double factors[] = {1.69, 1.65, 1.62, 1.58, 1.57, 1.54, 1.53, 1.50, 1.48, 1.47};
  if (prompts >= 1 && prompts <= 10) return factors[prompts - 1];
  return 1.44;
}

std::optional<double> LOG10(double x) {
  if (!(x > 0)) return std::nullopt;
  return std::log(x) / std::log(10.0);
}

namespace {

// The captions of prompts given as {row, column, text} or as texts.
std::vector<std::string> captions_of(const std::vector<Value>& prompts) {
  std::vector<std::string> captions;
  for (const Value& p : prompts) {
    if (p.is_str()) captions.push_back(p.s());
    else if (p.is_array() && p.a()->items.size() >= 3 && p.a()->items[2].is_str()) captions.push_back(p.a()->items[2].s());
  }
  return captions;
}

// The prompts PROMPT collected; the list is emptied.
std::vector<std::string> take_collected_prompts() {
  std::vector<std::string> captions = captions_of(prompts_list());
  prompts_list().clear();
  return captions;
}

// MENU2's arguments after the first: title, top, left, bottom, width,
// default option (1 when not a number).
Menu2Options menu2_options(const xb::Args& a) {
  Menu2Options o;
  o.title = xb::arg(a, 1).is_str() ? xb::arg(a, 1).s() : std::string();
  o.top = xb::arg(a, 2).is_num() ? xb::arg(a, 2).n() : 0;
  o.left = xb::arg(a, 3).is_num() ? xb::arg(a, 3).n() : 0;
  o.bottom = xb::arg(a, 4).is_num() ? xb::arg(a, 4).n() : 0;
  o.width = xb::arg(a, 5).is_num() ? xb::arg(a, 5).n() : 0;
  o.default_option = xb::arg(a, 6).is_num() ? static_cast<int>(xb::arg(a, 6).n()) : 1;
  return o;
}

// TMiMenu: the object MENU2 makes; New runs the dialog and leaves the
// choice in nOp.
class MiMenu : public xb::Object, public std::enable_shared_from_this<MiMenu> {
 public:
  std::string class_name() const override { return "TMIMENU"; }
  bool send(const std::string& msg, xb::Args& a, Value& r) override;
  int n_op = 1;
  static bool& cancela() {  // class data, shared by every TMiMenu
    static bool on = false;
    return on;
  }
};

// The radio menu of an option dialog.
constexpr int kRadioId = 102;

// At start: a white frame two pixels inside the client area and the two
// buttons at the bottom right. "Continuar" hands the chosen option to
// `take` and clears LCANCMENU; "Salir" sets it.
void PINTAOTROS(kit::Dialog& dlg, int width, int height, std::function<void(int)> take) {
  dlg.on_paint([width, height](kit::Painter& p) {
    const int w = p.width() > 0 ? p.width() : width, h = p.height() > 0 ? p.height() : height;
    p.rect(2, 2, w - 4, h - 4, kit::rgb(255, 255, 255));
  });
  kit::Dialog* d = &dlg;
  kit::Button go = dlg.button(1, "Continuar", [d, take] {
    const bool has_menu = d->item(kRadioId).exists();
    if (take) take(has_menu ? d->radio(kRadioId, {}).selected() : 0);
    xb::set_var("LCANCMENU", Value::logical(false));
    d->end(1);
  });
  go.default_button().place(width - 176, height - 40, 80, 28);
  go.set_tooltip("Continuar proceso");
  kit::Button out = dlg.button(2, "Salir", [d] {
    xb::set_var("LCANCMENU", Value::logical(true));
    d->end(0);
  });
  out.cancel().place(width - 90, height - 40, 80, 28);
  out.set_tooltip("Cancelar proceso");
}

// By name: (dialog, option menu object or NIL); the chosen option goes to
// the object's nOp.
Value pintaotros(xb::Args& a) {
  auto dlg = kit::dialog_of(xb::arg(a, 0));
  if (!dlg) xb::throw_error(xb::EG_ARG, "Argumento no válido: se esperaba un diálogo", "PINTAOTROS", a);
  xb::declare_public("LCANCMENU", Value::logical(true));
  kit::Rect r = dlg->geometry();
  if (r.w <= 0 || r.h <= 0) r = {0, 0, 320, 240};  // not laid out yet
  const Value menu = xb::arg(a, 1);
  PINTAOTROS(*dlg, r.w, r.h, [menu](int option) {
    if (!menu.is_object() || !menu.o()) return;
    xb::Args n{Value::integer(option)};
    Value ignored;
    menu.o()->send("_NOP", n, ignored);
  });
  return Value();
}

// Text-screen units of the older screens, in pixels.
constexpr int kColumnPixels = 8, kRowPixels = 16;

int run_menu(const Menu2Options& o, const std::vector<std::string>& captions) {
  xb::declare_public("LCANCMENU", Value::logical(true), true);
  double widest = 0;
  for (const auto& c : captions) widest = std::max(widest, CALCULANCH2(c));
  const int n = static_cast<int>(captions.size());
  const int radio_h = n * 24;
  // The span the caller asks for (top x 1.44 to bottom x the height factor,
  // width x 1.29, at least 30 columns), never smaller than the prompts
  // need.
  const double columns = std::max(30.0, (o.width > 0 ? o.width : widest) * 1.29);
  const int width = std::max(240, static_cast<int>(columns * kColumnPixels));
  const double rows = o.bottom * NFACTORALTO(n) - o.top * 1.44;
  const int height = std::max(56 + radio_h + 56, static_cast<int>(rows * kRowPixels));
  kit::Dialog dlg("TMIMENU", o.title);
  // The layout is designed at the smallest size, one option; it grows to
  // the span asked for and the options.
  constexpr int kDesignedW = 240, kDesignedH = 136;
  dlg.default_size(kDesignedW, kDesignedH);
  if (o.top > 0 || o.left > 0)
    dlg.set_position(static_cast<int>(o.left * 1.29 * kColumnPixels), static_cast<int>(o.top * 1.44 * kRowPixels));
  dlg.set_font("Ms Sans Serif", 8);
  kit::Say label = dlg.say(101, "Seleccione su opción:");
  label.place(12, 10, kDesignedW - 24, 26);
  label.set_font("Ms Sans Serif", 14, true);
  label.set_colors(kit::rgb(0, 0, 128), kit::system_color(kit::SystemColor::ButtonFace));
  label.raised();
  label.follow_resize(true, false);
  Value option = Value::integer(std::clamp(o.default_option, 1, std::max(1, n)));
  kit::RadioGroup radio = dlg.radio(kRadioId, captions, kit::bind_value(option));
  radio.place(16, 44, 160, 24);
  int chosen = 0;
  const kit::Rect designed = dlg.geometry();
  PINTAOTROS(dlg, designed.w, designed.h, [&chosen](int n) { chosen = n; });
  for (int id : {1, 2}) dlg.item(id).follow_resize(false, false, true, true);
  dlg.grow(std::max(width - designed.w, 0), std::max(height - designed.h, 0));
  const kit::Rect r = radio.geometry();
  const int radio_w = std::max(r.w, static_cast<int>(widest * 4 * 2));
  radio.move(r.x, r.y, std::min(radio_w, dlg.geometry().w - 2 * r.x), std::max(r.h, radio_h));
  const int result = dlg.activate();
  if (result != 1 || xb::get_var("LCANCMENU").l()) return 0;
  return chosen;
}

bool MiMenu::send(const std::string& msg, xb::Args& a, Value& r) {
  if (msg == "NOP") r = Value::integer(n_op);
  else if (msg == "_NOP") n_op = static_cast<int>(xb::arg(a, 0).n());
  else if (msg == "LCANCELA") r = Value::logical(cancela());
  else if (msg == "_LCANCELA") cancela() = xb::arg(a, 0).l();
  else if (msg == "END") kit::msg_info("Por definir");
  else if (msg == "NEW") {
    // (prompts, title, top, left, bottom, width, default option): MENU2's
    // arguments, with the prompts ({row, column, text} each, or texts) in
    // place of its variable; without them the prompts PROMPT collected.
    const Menu2Options o = menu2_options(a);
    const Value list = xb::arg(a, 0);
    std::vector<std::string> captions = list.is_array() ? captions_of(list.a()->items) : take_collected_prompts();
    n_op = run_menu(o, captions);
    r = Value::object(shared_from_this());  } else {
    return false;
  }
  return true;
}

Value new_mimenu() { return Value::object(std::make_shared<MiMenu>()); }

}  // namespace

int MENU2(const Menu2Options& o) {
  // What a new TMiMenu over the collected prompts leaves in its nOp.
  return run_menu(o, take_collected_prompts());
}

void register_option_dialog_functions() {
  xb::register_functions({
      {"PROMPT",
       [](xb::Args& a) {
         PROMPT(static_cast<int>(xb::arg(a, 0).n()), static_cast<int>(xb::arg(a, 1).n()),
                xb::arg(a, 2).is_str() ? xb::arg(a, 2).s() : std::string());
         return Value();
       }},
      {"MENU2", [](xb::Args& a) { return Value::integer(MENU2(menu2_options(a))); }},
      {"TMIMENU", [](xb::Args&) { return new_mimenu(); }},
      {"PINTAOTROS", pintaotros},
      {"CALCULANCH2", [](xb::Args& a) { return Value::num(CALCULANCH2(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string()), 18, 8); }},
      {"NFACTORALTO", [](xb::Args& a) { return Value::num(NFACTORALTO(static_cast<int>(xb::arg(a, 0).n())), 4, 2); }},
      {"LOG10",
       [](xb::Args& a) {
         const auto v = LOG10(xb::arg(a, 0).n());
         return v ? Value::num(*v, 18, 8) : Value();
       }},
  });
}

}  // namespace ui
