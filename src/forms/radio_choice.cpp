#include "forms/radio_choice.h"

#include <algorithm>

#include "forms/function_keys.h"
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
  // The layout is designed for one short option; it grows to the options.
  dlg.default_size(164, 96);
  kit::RadioGroup radio = dlg.radio(101, c.items, kit::bind_value(sel));
  radio.place(12, 12, 140, 32);
  radio.follow_resize(true, true);
  kit::Button ok = dlg.button(1, "&OK", [&] { dlg.end(1); });
  ok.default_button().place(56, 54, 96, 30);
  ok.follow_resize(false, false, true, true);
  const kit::Rect designed = radio.geometry();
  dlg.grow(std::max(w - designed.w, 0), std::max(h - designed.h, 0));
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
