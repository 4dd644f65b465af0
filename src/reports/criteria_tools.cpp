#include "reports/criteria_tools.h"

#include "common/prompt_dialog.h"
#include "common/radio_choice.h"
#include "kit/dialog.h"
#include "reports/report_vars.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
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
    std::vector<Value> entry{Value::str(r.label)};
    for (const std::string& f : r.fields) entry.push_back(Value::str(f));
    if (!r.group.empty()) entry.push_back(Value::str(r.group));
    mask.push_back(Value::array(std::move(entry)));
  }
  common::PromptPlace place;
  place.width = width;
  place.row = row;
  place.column = column;
  common::LEER_DATOS(Value::array(std::move(mask)), title, place);
  return !flag("LCANCSELE");
}

void CriteriaForm::radio(const std::string& label, const std::vector<std::string>& options, Value* choice,
                         int when_of, int when_value) {
  items_.push_back({true, label, options, choice, {}, {}, when_of, when_value});
}

void CriteriaForm::field(const std::string& label, const std::string& var, const std::string& picture,
                         int when_of, int when_value) {
  items_.push_back({false, label, {}, nullptr, var, picture, when_of, when_value});
}

bool CriteriaForm::run() {
  kit::Dialog dlg("CRITERIOS", title());
  std::vector<kit::Control> controls;
  int id = 100;
  for (const Item& item : items_) {
    dlg.say(++id, item.label);
    // A control enabled only while an earlier group holds one choice.
    kit::Check when = {};
    if (item.when_of > 0) {
      const Value* choice = items_[static_cast<size_t>(item.when_of - 1)].choice;
      const int wanted = item.when_value;
      when = [choice, wanted] { return static_cast<int>(choice->n()) == wanted; };
    }
    if (item.is_radio) {
      kit::RadioGroup g = dlg.radio(++id, item.options, kit::bind_value(*item.choice));
      g.on_change([&dlg] { dlg.refresh(); });
      if (when) {
        kit::RadioGroup copy = g;
        dlg.on_init([copy, when]() mutable { copy.enable(when()); });
        g.on_change([&dlg, copy, when]() mutable {
          dlg.refresh();
          copy.enable(when());
        });
      }
    } else {
      kit::Get g = dlg.get(++id, kit::bind_var(item.var));
      if (!item.picture.empty()) g.picture(item.picture);
      if (when) g.when(when);
    }
  }
  bool accepted = false;
  dlg.button(1, "C&ontinuar", [&] {
    accepted = true;
    dlg.end(1);
  }).default_button();
  dlg.button(2, "Cance&lar", [&] { dlg.end(0); }).cancel();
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
