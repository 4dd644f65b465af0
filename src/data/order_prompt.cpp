#include "data/order_prompt.h"

#include <algorithm>
#include <cmath>

#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace data {

namespace {

using xb::Args;
using xb::Value;

void set_or_publish(const char* name, Value v) {
  if (xb::var_exists(name)) xb::set_var(name, std::move(v));
  else xb::declare_public(name, std::move(v));
}

// The prompt dialog: one number per field and the direction. Returns false
// when it was cancelled. The labels are the field names plus 5 blanks.
bool ask_places(const std::vector<dbf::FieldDesc>& fields, std::vector<Value>& places, Value& direction) {
  kit::Dialog dlg("LEERDATOS", "Datos Orden");
  int id = 100;
  for (size_t i = 0; i < fields.size(); ++i) {
    dlg.say(id++, fields[i].name + "     ");
    dlg.get(id++, kit::bind_value(places[i])).picture("99");
  }
  dlg.say(id++, "(+)Asc (-)Des");
  dlg.get(id++, kit::bind_value(direction));
  bool cancelled = true;
  dlg.button(1, "C&ontinuar", [&] {
    cancelled = false;
    dlg.end(1);
  });
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  set_or_publish("LCANCSELE", Value::logical(cancelled));
  return !cancelled;
}

std::string key_part(const dbf::FieldDesc& f) {
  switch (f.type) {
    case 'C': return f.name;
    case 'D': return "DTOS(" + f.name + ")";
    case 'N': case 'F': case 'I': case 'Y': case 'B': return "'A'+STR(" + f.name + ")";
    case 'L': return "IIF(" + f.name + ",'B','A')";
    default: return {};  // memo and other fields cannot be keys
  }
}

}  // namespace

Value CREAFILTRO() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w || w->fields().empty()) return Value::logical(true);
  const std::vector<dbf::FieldDesc> fields = w->fields();
  std::vector<Value> places(fields.size(), Value::num(0, 2, 0));
  Value direction = Value::str("+");
  if (!ask_places(fields, places, direction) && xb::var_exists("_EXIT"))
    xb::set_var("_EXIT", Value::logical(false));

  std::vector<std::pair<long, size_t>> chosen;
  for (size_t i = 0; i < fields.size(); ++i) {
    long place = places[i].is_num() ? std::lround(places[i].n()) : 0;
    if (place != 0 && !key_part(fields[i]).empty()) chosen.push_back({place, i});
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string key;
  for (auto& [place, i] : chosen) key += (key.empty() ? "" : "+") + key_part(fields[i]);

  set_or_publish("FILTRONUEV", Value::str(key));
  if (!key.empty()) {
    dbf::engine_call("CREAFILTRO", [&] {
      w->order_create(dbf::resolve_file("ZQFILTRO.CDX", ".cdx"), "", key, "", false);
      w->go_top();
    });
  }
  return Value::str(key);
}

void register_order_prompt_functions() {
  xb::register_functions({
      {"CREAFILTRO", [](Args&) { return CREAFILTRO(); }},
  });
}

}  // namespace data
