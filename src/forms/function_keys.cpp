#include "forms/function_keys.h"

#include <algorithm>

#include "common/record_image.h"
#include "xbase/eval.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

// The names of the list, upper case; empty for all keys.
std::vector<std::string> chosen(const Value& names) {
  std::vector<std::string> out;
  if (!names.is_array()) return out;
  for (const Value& v : names.a()->items) {
    if (!v.is_str()) continue;
    const std::string n = xb::upper_name(xb::alltrim_text(v.s()));
    if (n == "TODAS") return {};
    out.push_back(n);
  }
  return out;
}

bool applies(const std::vector<std::string>& list, const std::string& name) {
  return list.empty() || std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

const std::vector<std::pair<std::string, int>>& function_key_names() {
  static const std::vector<std::pair<std::string, int>> keys = {
      {"F2", xb::K_F2}, {"F3", xb::K_F3}, {"F4", xb::K_F4}, {"F5", xb::K_F5},   {"F6", xb::K_F6},  {"F7", xb::K_F7},
      {"F8", xb::K_F8}, {"F9", xb::K_F9}, {"F10", xb::K_F10}, {"F11", xb::K_F11}, {"F12", xb::K_F12}};
  return keys;
}

void SAVETECLAS() {
  std::vector<Value> saved;
  for (const auto& [name, key] : function_key_names())
    saved.push_back(Value::array({Value::str(name), xb::get_set_key(key)}));
  PUBLICA("ALASTECLAS", Value::array(std::move(saved)));
}

void ANULATECLAS(const Value& names) {
  SAVETECLAS();
  const auto list = chosen(names);
  for (const auto& [name, key] : function_key_names())
    if (applies(list, name)) xb::set_key(key, Value());
}

void RESTORTECLAS(const Value& names) {
  const Value saved = xb::get_var("ALASTECLAS");
  if (!saved.is_array()) return;
  const auto list = chosen(names);
  for (const Value& pair : saved.a()->items) {
    if (!pair.is_array() || pair.a()->items.size() < 2 || !pair.a()->items[0].is_str()) continue;
    const std::string name = pair.a()->items[0].s();
    for (const auto& [n, key] : function_key_names())
      if (n == name && applies(list, name)) xb::set_key(key, pair.a()->items[1]);
  }
}

// Enter, Down or Tab: when CR holds, the condition decides whether CAMPO
// advances (its value is the result); Up steps CAMPO back over the field
// just left (CAMPO - 2, at least 0); Esc only clears CR.
bool TECLAS(const std::string& condition) {
  const int key = xb::last_key();
  if (key == xb::K_ENTER || key == xb::K_DOWN || key == xb::K_TAB) {
    if (!xb::get_var("CR").l()) return true;
    const bool ok = condition.empty() ? true : xb::eval(condition).l();
    if (ok) xb::set_var("CAMPO", Value::integer(static_cast<long long>(xb::get_var("CAMPO").n()) + 1));
    return ok;
  }
  if (key == xb::K_UP) {
    xb::set_var("CAMPO", Value::integer(std::max(0LL, static_cast<long long>(xb::get_var("CAMPO").n()) - 2)));
    xb::set_var("CR", Value::logical(false));
    return true;
  }
  if (key == xb::K_ESC) {
    xb::set_var("CR", Value::logical(false));
    return true;
  }
  return false;
}

}  // namespace common
