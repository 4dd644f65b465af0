#include "ui/f4_popups.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "kit/app.h"
#include "runner/script_runner.h"
#include "ui/record_lock.h"
#include "ui/record_pick_list.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

// The script runner gives the caller's area back when a script ends: the
// list is over the table the lookup script opened and ordered.
void select_list_table(const char* alias) {
  if (const int n = dbf::workareas().find_alias(alias); n != 0) dbf::workareas().select(n);
}

// _ME (the record image being edited) survives the lookup's scripts when
// it is an array.
class KeepRecordImage {
 public:
  KeepRecordImage() : saved_(xb::get_var("_ME")) {}
  void restore() const {
    if (saved_.is_array()) xb::set_var("_ME", saved_);
  }

 private:
  Value saved_;
};

// A code confirmed with Enter that the table holds needs no list.
bool typed_and_confirmed(bool found) { return found && xb::last_key() == xb::K_ENTER; }

// The value of a field of the current record of `area`, NIL when it has no
// such field.
Value field_of(dbf::WorkArea& area, const std::string& name) {
  const int f = area.field_index(name);
  return f < 0 ? Value() : area.get(f);
}

// Writes `value` into `field` of the caller's current record while holding
// its lock: the waiting lock of the table layer when it is there, else one
// try of the engine's lock. Nothing is written without the lock.
void write_under_lock(dbf::WorkArea& area, const std::string& field, const Value& value) {
  const int f = area.field_index(field);
  if (f < 0 || area.eof()) return;
  dbf::AreaSelect here(dbf::workareas(), area.number());
  const Value held = xb::call_function("DBRLOCKLIST");
  const bool already = held.is_array() && std::any_of(held.a()->items.begin(), held.a()->items.end(),
                                                     [&](const Value& v) { return v.n() == area.recno(); });
  const uint32_t record = area.recno();
  bool locked = already;
  if (!locked) {
    locked = lock_current(area);
  }
  if (!locked || area.recno() != record) return;
  area.put(f, value);
  area.commit();
  if (!already) area.unlock_record(record);
}

}  // namespace

bool F4GENERAL_(const std::string& code, const std::string& var, const std::string& group) {
  dbf::WorkAreas& areas = dbf::workareas();
  const int caller = areas.selected();
  dbf::AreaSelect back(areas, caller);
  const std::string field = var.size() > 1 ? var.substr(1) : std::string();
  const std::string g = xb::upper_text(xb::alltrim_text(group));
  xb::set_var("LCANCSELE", Value::logical(false));
  xb::set_var("B_M", Value());
  if (!g.empty()) {
    xb::set_var("GRUPO1", Value::logical(g == "G1"));
    xb::set_var("GRUPO2", Value::logical(g == "G2"));
    xb::set_var("GRUPO3", Value::logical(g == "G3"));
    xb::set_var("GRUPOTRO", Value::logical(g == "OTRO"));
  }
  const KeepRecordImage image;
  if (g == "G1") {
    xb::set_var("BBKEY", Value::str(code));
    xb::set_var("B_APLICA", Value::str(" "));
    runner::EJECUTAR("zqDetG1.zq");
    select_list_table("MAESTRO");
  }
  enum class Outcome { Cancelled, Confirmed, Chosen };
  auto pick = [&] {
    xb::set_var(var, Value::str(code));
    dbf::WorkArea* table = areas.current();
    if (!table) return Outcome::Cancelled;
    const Value kind = field_of(*table, "APLICA");
    const bool found =
        table->seek(Value::str((kind.is_str() ? kind.s() : std::string()) + xb::rtrim_text(code)), false);
    if (typed_and_confirmed(found)) return Outcome::Confirmed;
    if (!found) table->go_top();
    if (!EDITORVS()) return Outcome::Cancelled;
    if (g == "G1") {
      const Value chosen_code = xb::eval("MAESTRO->CODIGO");
      const size_t width = std::max<size_t>(code.size(), 1);
      const std::string text = chosen_code.is_str() ? chosen_code.s().substr(0, width) : code;
      xb::set_var(var, Value::str(text + std::string(width - std::min(width, text.size()), ' ')));
      image.restore();
      xb::set_var("B_M", Value());
      if (dbf::WorkArea* mine = areas.area(caller); mine && !field.empty())
        write_under_lock(*mine, field, xb::get_var(var));
    }
    return Outcome::Chosen;
  };
  const Outcome outcome = pick();
  // "zqDetG.zq" undoes what "zqDetG1.zq" set up (the chart's scope to one
  // kind of card), so it runs after every card lookup, not only after a
  // choice: a scope left behind would hide the other kinds from every
  // later seek in the chart.
  if (outcome == Outcome::Chosen || g == "G1") runner::EJECUTAR("zqDetG.zq");
  return outcome != Outcome::Cancelled;
}

bool F4INVENT_(const std::string& code, const std::string& var) {
  dbf::WorkAreas& areas = dbf::workareas();
  dbf::AreaSelect back(areas, areas.selected());
  xb::set_var("LCANCSELE", Value::logical(false));
  xb::set_var("B_M", Value());
  const KeepRecordImage image;
  runner::EJECUTAR("zqDetG2.zq");
  select_list_table("DFAINV");
  xb::set_var(var, Value::str(code));
  dbf::WorkArea* table = areas.current();
  if (!table) return false;
  const bool found = table->seek(Value::str(xb::alltrim_text(code)), false);
  if (typed_and_confirmed(found)) return true;
  if (!found) table->go_top();
  const bool chosen = EDITORVS();
  if (chosen) {
    xb::set_var(var, field_of(*table, "NO_PARTE"));
    image.restore();
    xb::set_var("B_M", Value());
  }
  return chosen;
}

namespace {

// _F4NEW(group, variable): the lookup dispatcher for an empty variable, or
// for a third party (G3) the directory does not hold.
Value F4NEW_(xb::Args& a) {
  const std::string group = xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string();
  const std::string var = xb::arg(a, 1).is_str() ? xb::arg(a, 1).s() : std::string();
  const Value value = xb::get_var(var);
  bool lookup = value.empty();
  if (!lookup && xb::upper_text(xb::alltrim_text(group)) == "G3") {
    const int directory = dbf::workareas().find_alias("DIREC");
    dbf::WorkArea* d = directory ? dbf::workareas().area(directory) : nullptr;
    if (d) {
      dbf::AreaSelect here(dbf::workareas(), directory);
      const uint32_t at = d->recno();
      lookup = !d->seek(value, false);
      d->go_to(at);
    } else {
      lookup = true;
    }
  }
  if (lookup)
    xb::call_function("ZQCONTRA", {Value::str(""), Value::str("B1"), Value(), Value::str(group), Value::str(var)});
  // The entry field whose validation called this shows the variable again
  // once the validation returns.
  return Value::logical(true);
}

std::string text_arg(const xb::Args& a, size_t i) { return xb::arg(a, i).is_str() ? xb::arg(a, i).s() : std::string(); }

}  // namespace

void register_f4_popup_functions() {
  xb::register_functions({
      {"_F4GENERAL",
       [](xb::Args& a) { return Value::logical(F4GENERAL_(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2)) || true); }},
      {"_F4INVENT", [](xb::Args& a) { return Value::logical(F4INVENT_(text_arg(a, 0), text_arg(a, 1)) || true); }},
      {"_F4NEW", F4NEW_},
      // Lets pending window messages run; its name in a grid column's valid
      // text marks a column with a list of choices.
      {"_FSETDATTBOD",
       [](xb::Args&) {
         kit::process_events();
         return Value::logical(true);
       }},
  });
}

}  // namespace ui
