#include "ui/text_browse.h"

#include <string_view>

#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/text_screen.h"
#include "ui/alert.h"
#include "ui/objects.h"
#include "ui/registration.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

Value send(const Value& obj, const std::string& msg, xb::Args args = {}) {
  Value r;
  if (obj.is_object()) obj.o()->send(msg, args, r);
  return r;
}

}  // namespace

std::string GETCOLOR() {
  const Value c = xb::get_var("C");
  if (!c.is_str()) return {};
  const std::string& s = c.s();
  return s.substr(0, s.find(','));
}

void MENSAJE(const std::string& text) {
  std::string line = " " + text;
  line.resize(80, ' ');
  kit::TextScreen& screen = kit::text_screen();
  screen.write_text(kit::TextScreen::kRows - 2, 0, line, kit::parse_text_color(GETCOLOR()));
}

std::string BUFFERKEY() {
  std::string text;
  int key = 0;
  while (xb::take_key(key))
    if (key > 0 && key < 256) text += static_cast<char>(key);
  kit::msg_info("En BufferKey(): " + text);
  return text;
}

std::string browse_message_for_key(int key) {
  switch (key) {
    case xb::K_UP: return "UP";
    case xb::K_DOWN: return "DOWN";
    case xb::K_LEFT: return "LEFT";
    case xb::K_RIGHT: return "RIGHT";
    case xb::K_CTRL_LEFT: return "PANLEFT";
    case xb::K_CTRL_RIGHT: return "PANRIGHT";
    case xb::K_PGUP: return "PAGEUP";
    case xb::K_PGDN: return "PAGEDOWN";
    case xb::K_CTRL_PGUP: return "GOTOP";
    case xb::K_CTRL_PGDN: return "GOBOTTOM";
    case xb::K_HOME: return "HOME";
    case xb::K_END: return "END";
    case xb::K_CTRL_HOME: return "PANHOME";
    case xb::K_CTRL_END: return "PANEND";
    default: return {};
  }
}

bool TECLASBR(const Value& browse, int key) {
  if (const std::string msg = browse_message_for_key(key); !msg.empty()) {
    send(browse, msg);
    return true;
  }
  if (key == 'e' || key == 'E' || key == xb::K_ENTER) {
    if (send(browse, "COLPOS").n() <= send(browse, "FREEZE").n()) {
      AlertOptions o;
      o.message = "Area no editable.;Sólo puede editar los números de los documentos.";
      ALERT(o);
    } else if (xb::function_exists("EDITA1")) {
      xb::call_function("EDITA1", {browse});
    }
    return true;
  }
  if (key == 't' || key == 'T') {
    xb::stuff_key_codes({xb::K_ESC});
    return true;
  }
  return false;
}

void ESTABILIZE(const Value& browse) {
  for (int i = 0; i < 1000; ++i) {
    const Value stable = send(browse, "STABILIZE");
    if (!stable.is_logical() || stable.l()) return;
  }
}

namespace {

// The loop of MIBROWSE: the key names as privates, then keys until Esc.
void MIBROWSE(const Value& browse, int row, int column) {
  static const std::pair<const char*, int> keys[] = {
      {"K_ESC", 27},        {"K_UP", 5},       {"K_DOWN", 24},      {"K_LEFT", 19},     {"K_CTRL_LEFT", 26},
      {"K_RIGHT", 4},       {"K_CTRL_RIGHT", 2}, {"K_PGUP", 18},    {"K_CTRL_PGUP", 31}, {"K_PGDN", 3},
      {"K_CTRL_PGDN", 30},  {"K_HOME", 1},     {"K_CTRL_HOME", 29}, {"K_END", 6},       {"K_CTRL_END", 23},
      {"K_ENTER", 13},      {"K_CTRL_RET", 10}, {"K_INS", 22},      {"K_DEL", 7}};
  for (const auto& [name, code] : keys) xb::declare_private(name, Value::integer(code));
  kit::TextScreen& screen = kit::text_screen();
  screen.write_text(row, column, "Editar", kit::TextColor{15, 1});
  screen.write_text(row, column + 10, "Terminar", kit::TextColor{15, 1});
  screen.show();
  for (;;) {
    // The cursor never rests on a frozen column.
    const double frozen = send(browse, "FREEZE").n();
    if (send(browse, "COLPOS").n() <= frozen) send(browse, "_COLPOS", {Value::num(frozen + 1)});
    ESTABILIZE(browse);
    const Value recno = xb::call_function("RECNO");
    const Value last = xb::call_function("LASTREC");
    std::string where = std::to_string(static_cast<long>(recno.n()));
    if (where.size() < 2) where = " " + where;
    screen.write_text(row, column + 22, where + "/" + std::to_string(static_cast<long>(last.n())) + "   ",
                      kit::TextColor{15, 1});
    const int key = xb::inkey(true);
    if (key == 0 || key == xb::K_ESC) return;
    if (const Value handler = xb::get_set_key(key); handler.is_block()) {
      xb::Args none;
      handler.b()->call(none);
      continue;
    }
    TECLASBR(browse, key);
  }
}

}  // namespace

void register_text_browse_functions() {
  auto nothing = [](xb::Args&) { return Value(); };
  xb::register_functions({
      {"POPUP", nothing},
      {"HIGHLIGHT", nothing},
      {"DEHIGHLIGHT", nothing},
      {"MENU", [](xb::Args& a) { return xb::arg(a, 0); }},
      {"GETCOLOR", [](xb::Args&) { return Value::str(GETCOLOR()); }},
      {"MENSAJE", [](xb::Args& a) { MENSAJE(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string()); return Value(); }},
      {"BUFFERKEY", [](xb::Args&) { return Value::str(BUFFERKEY()); }},
      {"TECLASBR", [](xb::Args& a) { return Value::logical(TECLASBR(xb::arg(a, 0), static_cast<int>(xb::arg(a, 1).n()))); }},
      {"ESTABILIZE", [](xb::Args& a) { ESTABILIZE(xb::arg(a, 0)); return Value(); }},
      {"MIBROWSE",
       [](xb::Args& a) {
         MIBROWSE(xb::arg(a, 0), static_cast<int>(xb::arg(a, 1).n()), static_cast<int>(xb::arg(a, 2).n()));
         return Value();
       }},
      // A column whose block yields "MemoTexto" is a memo column to the loop.
      {"MEMOBLOCK", [](xb::Args&) { return native_block([](xb::Args&) { return Value::str("MemoTexto"); }); }},
  });
}

}  // namespace ui
