#include "reports/criteria/criteria_tools.h"

#include <algorithm>
#include <functional>

#include "forms/prompt_dialog.h"
#include "forms/radio_choice.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "reports/criteria/report_vars.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

std::string bound_clause(const std::string& field, const std::string& op, const std::string& var,
                         const Value& value) {
  set(var, value);
  return " .AND. " + field + op + var;
}

std::string user_criterion() {
  const std::string c = xb::alltrim_text(text("SAL_CRI"));
  return c.empty() ? std::string(".T.") : c;
}

Value working_date() {
  const Value d = xb::eval("CTOD(G_FECHA)");
  return d.is_date() && d.d() != 0 ? d : xb::eval("DATE()");
}

std::string date_text(const Value& d) { return xb::day_to_text(d.d()); }

int choose(const std::string& title, const std::vector<std::string>& items) {
  common::RadioChoice c;
  c.items = items;
  c.title = title;
  return common::choose_item(c, false);
}

void ensure_public(const std::string& name, const Value& start) {
  const Value v = xb::get_var(name);
  if (!xb::var_exists(name) || v.type() != start.type() || (v.is_str() && v.s().size() != start.s().size()))
    set(name, start);
}

bool prompt(const std::string& title, const std::vector<PromptRow>& rows, int width, int row, int column) {
  std::vector<Value> mask;
  for (const PromptRow& r : rows) {
    // Several fields of one row travel as an array in the row's second place.
    std::vector<Value> fields;
    for (const std::string& f : r.fields) fields.push_back(Value::str(f));
    std::vector<Value> entry{Value::str(r.label),
                             fields.size() == 1 ? fields[0] : Value::array(std::move(fields))};
    if (!r.group.empty()) entry.push_back(Value::str(r.group));
    mask.push_back(Value::array(std::move(entry)));
  }
  common::PromptPlace place;
  place.width = width;
  place.row = row;
  place.column = column;
  return common::LEER_DATOS(Value::array(std::move(mask)), title, place);
}

void CriteriaForm::radio(const std::string& label, const std::vector<std::string>& options, Value* choice,
                         int when_of, int when_value) {
  items_.push_back({true, label, options, choice, {}, {}, when_of, when_value});
}

void CriteriaForm::field(const std::string& label, const std::string& var, const std::string& picture,
                         int when_of, int when_value) {
  items_.push_back({false, label, {}, nullptr, var, picture, when_of, when_value});
}

void CriteriaForm::field_beside(const std::string& label, const std::string& var, const std::string& picture) {
  items_.push_back({false, label, {}, nullptr, var, picture, 0, 0, true});
}

bool CriteriaForm::run() {
  kit::Dialog dlg("CRITERIOS", title());
  constexpr int kMargin = 12, kGap = 10;
  const int line = kit::text_height() + 14;
  const double cw = kit::text_width("0000000000") / 10.0;
  int label_w = 0;
  for (const Item& item : items_)
    if (!item.beside) label_w = std::max(label_w, kit::text_width(item.label));
  const int x0 = kMargin + label_w + kGap;
  int y = kMargin, right = 0, last_x = x0, last_y = y;
  std::vector<std::function<void()>> dependents;
  int id = 100;
  for (const Item& item : items_) {
    // A control enabled only while an earlier group holds one choice.
    kit::Check when = {};
    if (item.when_of > 0) {
      const Value* choice = items_[static_cast<size_t>(item.when_of - 1)].choice;
      const int wanted = item.when_value;
      when = [choice, wanted] { return static_cast<int>(choice->n()) == wanted; };
    }
    if (item.is_radio) {
      dlg.say(++id, item.label).move(kMargin, y + 3, label_w + 2, line - 10);
      int w = 0;
      for (const std::string& o : item.options) w = std::max(w, kit::text_width(o) + 36);
      const int h = static_cast<int>(item.options.size()) * (line - 6);
      kit::RadioGroup g = dlg.radio(++id, item.options, kit::bind_value(*item.choice));
      g.move(x0, y, w, h);
      // A new choice updates only the controls that depend on a choice: a
      // refresh of the whole dialog would put back the binding of a field
      // whose typed text has not been read yet.
      g.on_change([&dependents] {
        for (const auto& update : dependents) update();
      });
      if (when) dependents.push_back([g, when]() mutable { g.enable(when()); });
      right = std::max(right, x0 + w);
      y += h + kGap;
      continue;
    }
    const Value v = xb::get_var(item.var);
    const int chars = v.is_date() ? 11 : v.is_num() ? 8 : std::max<int>(4, static_cast<int>(v.s().size()));
    const int w = std::max(static_cast<int>(chars * cw) + 16, 48);
    const bool beside = (item.beside || item.label.empty()) && y > kMargin;
    int x = beside ? last_x : x0;
    const int row_y = beside ? last_y : y;
    ++id;
    if (!beside) {
      dlg.say(id, item.label).move(kMargin, row_y + 3, label_w + 2, line - 10);
    } else if (!item.label.empty()) {
      const int w_label = kit::text_width(item.label) + 4;
      dlg.say(id, item.label).move(x, row_y + 3, w_label, line - 10);
      x += w_label + kGap / 2;
    }
    kit::Get g = dlg.get(++id, kit::bind_var(item.var));
    if (!item.picture.empty()) g.picture(item.picture);
    if (when) {
      g.when(when);
      dependents.push_back([g]() mutable { g.refresh(); });
    }
    g.move(x, row_y, w, line - 6);
    last_x = x + w + kGap;
    last_y = row_y;
    right = std::max(right, x + w);
    if (!beside) y += line;
  }
  right = std::max(right + kMargin, 2 * 104 + 2 * kMargin);
  // The frame and its buttons are designed for a form without rows; the
  // report's criteria rows above make it grow.
  dlg.default_size(232, 58);
  bool accepted = false;
  kit::Button accept = dlg.button(1, "&Aceptar", [&] {
    accepted = true;
    dlg.end(1);
  });
  accept.default_button().place(20, 16, 96, 30);
  kit::Button cancel = dlg.button(2, "&Cancelar", [&] { dlg.end(0); });
  cancel.cancel().place(124, 16, 96, 30);
  for (kit::Button b : {accept, cancel}) b.follow_resize(false, false, true, true);
  const kit::Rect designed = dlg.geometry();
  dlg.grow(right - designed.w, y + 4 + 30 + kMargin - designed.h);
  // F4 in a customer, supplier or department field asks the lookup
  // dispatcher for that field's group.
  xb::SetKeyGuard keys;
  const auto lookups = lookups_;
  xb::set_key(xb::K_F4, xb::native_block([lookups](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_text(a[2].s()) : std::string();
    for (const auto& [name, group] : lookups)
      if (xb::upper_text(name) == var && xb::function_exists("ZQCONTRA"))
        xb::call_function("ZQCONTRA", {Value(), Value(), Value(), Value::str(group), Value::str(var)});
    return Value();
  }));
  dlg.activate();
  set_flag("LCANCSELE", !accepted);
  return accepted;
}

void use_index(const std::string& alias, const std::string& index_var) {
  if (!alias.empty()) {
    set_text("ALIAS_CRI_", alias);
    if (xb::eval("SELECT(ALIAS_CRI_)").n() > 0) xb::eval("DBSELECTAREA(ALIAS_CRI_)");
  }
  xb::eval("ORDLISTCLEAR()");
  xb::eval("ORDLISTADD(" + index_var + ")");
  xb::eval("DBSETORDER(1)");
}

}  // namespace reports
