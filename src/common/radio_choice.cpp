#include "common/radio_choice.h"

#include <algorithm>

#include "common/function_keys.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

int preselected(const RadioChoice& c) {
  if (c.forced > 0 && c.forced <= static_cast<int>(c.items.size())) return c.forced;
  const Value v = c.var.empty() ? Value() : xb::get_var(c.var);
  const std::string now = v.is_str() ? xb::alltrim_text(v.s()) : std::string();
  if (!now.empty())
    for (size_t i = 0; i < c.items.size(); ++i)
      if (c.items[i].rfind(now, 0) == 0) return static_cast<int>(i) + 1;
  return 1;
}

Value store(const RadioChoice& c, int choice) {
  if (c.var.empty()) return Value::integer(choice);
  if (choice > 0) {
    std::string item = c.items[static_cast<size_t>(choice) - 1];
    if (c.length > 0) item = item.substr(0, static_cast<size_t>(c.length));
    xb::set_var(c.var, Value::str(item));
  }
  return Value::logical(true);
}

}  // namespace

int choose_item(const RadioChoice& c, bool wider) {
  if (c.items.empty()) return 0;
  int widest = 0;
  for (const auto& it : c.items) widest = std::max(widest, kit::text_width(it));
  const int option_h = kit::text_height() + 8;
  const int w = std::max(widest + 40 + (wider ? 24 : 0), 140);
  const int h = option_h * static_cast<int>(c.items.size()) + 8;
  kit::Dialog dlg("MENUTO", c.title);
  int chosen = preselected(c);
  Value sel = Value::integer(chosen);
  dlg.radio(101, c.items, kit::bind_value(sel)).move(12, 12, w, h);
  dlg.button(1, "&OK", [&] { dlg.end(1); }).default_button().move(12 + w - 96, 12 + h + 10, 96, 30);
  dlg.set_size(w + 24, h + 12 + 10 + 30 + 12);
  if (c.row > 0 || c.column > 0)
    dlg.set_position(static_cast<int>(c.column * kit::text_width("0")), c.row * (kit::text_height() + 10));
  if (dlg.activate() != 1) return 0;
  return static_cast<int>(sel.n());
}

Value MENUTO(const RadioChoice& c) {
  if (!c.var.empty() && xb::last_key() != xb::K_ENTER) return Value::logical(true);
  int choice = 0;
  {
    // The caller's saved keys (ALASTECLAS) stay untouched: a guard of our own.
    xb::SetKeyGuard keys;
    for (const auto& [name, key] : function_key_names()) xb::set_key(key, Value());
    choice = choose_item(c, false);
  }
  return store(c, choice);
}

Value MENUTO2(const RadioChoice& c) { return store(c, choose_item(c, true)); }

}  // namespace common
