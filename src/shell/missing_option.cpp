/*
 * Finds the routine a menu action calls and, when that routine is not registered, writes the
 * user's message from the option's visible text and the program area its name prefix points to.
 * ACTIVAMENU uses called_routine to check each click. run_option makes the same check for callers
 * that already have a routine name, then runs the routine under run_handled.
 */
#include "shell/missing_option.h"

#include <cctype>

#include "kit/msgbox.h"
#include "shell/menu_table.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

// Which part of the program brings the routines of each name prefix.
struct Source {
  const char* prefix;
  const char* area;
};
// The first matching prefix wins, so "ZQINI1" must stay before "ZQINI": "ZQINI11" names the
// periods area and "ZQINI20" names the company administration.
constexpr Source kSources[] = {
    {"ZQINI1", "el área de períodos"},
    {"ZQINI", "la administración de empresas"},
    {"ZQCON", "el área de Contabilidad"},
    {"ARBOLLIBAUX", "el área de Contabilidad"},
    {"ZQBAN", "el área de Tesorería"},
    {"ZQCOB", "el área de Deudores"},
    {"ZQPAG", "el área de Acreedores"},
    {"ZQGES", "el área de Ventas-Compras"},
    {"ZQINV", "el área de Inventarios-Bodegas"},
    {"ZQDIR", "el área de Fichas de Terceros"},
    {"SELEBACRES", "el área de respaldos"},
    {"CHATTERM", "el chat entre terminales"},
};

// An "&" is dropped when a character other than "&" follows it. In "&&" the first one is kept and
// the second one goes with the next character, so "A&&B" becomes "A&B"; a trailing "&" is kept.
std::string without_marks(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
    out += s[i];
  }
  return xb::alltrim_text(out);
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// For "{|| ZQINI11() }", the "{||" is stripped and the rest trimmed to "ZQINI11() }". The name
// ends at 7, and "(" follows after optional spaces, so the result is "ZQINI11". For "x := f()", a
// space and ":" follow the name, so the result is empty; a name starting with a digit also gives
// empty.
std::string called_routine(const std::string& action) {
  std::string t = xb::alltrim_text(action);
  if (t.rfind("{||", 0) == 0) t = xb::alltrim_text(t.substr(3));
  size_t end = 0;
  while (end < t.size() && name_char(t[end])) ++end;
  if (end == 0 || std::isdigit(static_cast<unsigned char>(t[0]))) return {};
  size_t paren = end;
  while (paren < t.size() && t[paren] == ' ') ++paren;
  if (paren >= t.size() || t[paren] != '(') return {};
  return xb::upper_text(t.substr(0, end));
}

std::string unavailable_text(const std::string& option, const std::string& routine) {
  // The name is upper-cased before prefixes are compared, so a lower-case routine name still finds
  // its area.
  const std::string name = xb::upper_text(routine);
  std::string text = "La opción \"" + without_marks(option) + "\" todavía no está disponible en esta versión";
  for (const Source& s : kSources)
    if (name.rfind(s.prefix, 0) == 0) return text + ": llegará con " + s.area + ".";
  return text + ".";
}

void tell_option_unavailable(const std::string& option, const std::string& routine) {
  kit::msg_info(unavailable_text(option, routine), "Opción no disponible");
}

void run_option(const std::string& option, const std::string& routine, xb::Args args) {
  if (!xb::function_exists(routine)) {
    tell_option_unavailable(option, routine);
    return;
  }
  run_handled([&] {
    // The arguments are copied on each attempt, so a Retry calls the routine again with the
    // original values.
    xb::Args a = args;
    xb::call_function(routine, a);
  });
}

}  // namespace shell
