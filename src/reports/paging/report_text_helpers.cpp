#include "reports/paging/report_text_helpers.h"

#include <unistd.h>

#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/text_screen.h"
#include "ui/main_window.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Sends a message the grid must understand; false when it does not.
bool tell(const xb::ObjectPtr& grid, const char* message, Value& result) {
  Args none;
  return grid->send(message, none, result);
}

long long available_kilobytes() {
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<long long>(pages) * size / 1024 : 0;
}

}  // namespace

std::string HEX(const std::string& text) {
  std::string out;
  if (text.size() % 2 != 0)
    xb::throw_error(xb::EG_ARG, "Texto hexadecimal incompleto: " + text, "HEX", {Value::str(text)});
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0)
      xb::throw_error(xb::EG_ARG, "Texto hexadecimal no válido: " + text, "HEX", {Value::str(text)});
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::string MENSJ(const std::string& text) {
  kit::text_screen().write_text(23, 27, text, kit::parse_text_color("W/B"));
  return {};
}

void FRESHORDEN(const Value& grid) {
  if (!grid.is_object() || !grid.o()) return;
  const xb::ObjectPtr g = grid.o();
  const Value recno = xb::call_function("RECNO");
  Value r;
  if (!tell(g, "REFRESHALL", r) || !tell(g, "FORCESTABLE", r)) return;
  // Each UP moves the cursor one row; the row position bounds the walk.
  while (tell(g, "ROWPOS", r) && r.is_num() && r.n() > 1) {
    if (xb::call_function("RECNO").n() == recno.n()) break;
    if (!tell(g, "UP", r) || !tell(g, "FORCESTABLE", r)) return;
  }
}

void EDITAR() {
  const Value file = xb::get_var("B_TXT");
  if (xb::function_exists("LEAME")) {
    xb::call_function("LEAME", {file});
    return;
  }
  kit::msg_alert("El visor de textos no está disponible.\n" + (file.is_str() ? xb::alltrim_text(file.s()) : ""));
}

void MEMORIAD() {
  const std::string kb = std::to_string(available_kilobytes());
  ui::set_status_text("Memoria :" + kb + "  -  EMS(Mín.100) :" + kb);
}

void CHECKVARPRIVATE() {
  kit::TextScreen& screen = kit::text_screen();
  screen.clear();
  int row = 0;
  for (const std::string& name : xb::visible_var_names()) {
    if (row >= kit::TextScreen::kRows) break;
    screen.write_text(row++, 0, name + " = " + xb::printed_text(xb::get_var(name)), {});
  }
  screen.show();
  kit::wait_key();
}

void register_report_text_helpers() {
  auto text = [](const Args& a) { return xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string(); };
  xb::register_functions({
      {"HEX", [text](Args& a) { return Value::str(HEX(text(a))); }},
      {"MENSJ", [text](Args& a) { return Value::str(MENSJ(text(a))); }},
      {"FRESHORDEN", [](Args& a) { FRESHORDEN(xb::arg(a, 0)); return Value(); }},
      {"EDITAR", [](Args&) { EDITAR(); return Value(); }},
      {"MEMORIAD", [](Args&) { MEMORIAD(); return Value(); }},
      {"CHECKVARPRIVATE", [](Args&) { CHECKVARPRIVATE(); return Value(); }},
  });
}

}  // namespace common
