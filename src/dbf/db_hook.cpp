// The runtime's view of the work areas: fields by name in the current area,
// `alias->field`, and `alias->(expression)` through select_alias.
#include "dbf/db_hook.h"

#include "dbf/workareas.h"

namespace dbf {

namespace {

WorkArea* area_for(std::string_view alias) {
  WorkAreas& w = workareas();
  if (alias.empty()) return w.current();
  return w.area(w.find_alias(alias));
}

}  // namespace

bool EngineHook::get_field(std::string_view alias, std::string_view field, xb::Value& out) {
  WorkArea* a = area_for(alias);
  if (!a) return false;
  int i = a->field_index(field);
  if (i < 0) return false;
  out = a->get(i);
  return true;
}

bool EngineHook::put_field(std::string_view alias, std::string_view field, const xb::Value& v) {
  WorkArea* a = area_for(alias);
  if (!a) return false;
  int i = a->field_index(field);
  if (i < 0) return false;
  a->put(i, v);
  return true;
}

int EngineHook::select_alias(std::string_view alias) {
  WorkAreas& w = workareas();
  int n = w.find_alias(alias);
  if (n == 0) return -1;
  int prev = w.selected();
  w.select(n);
  return prev;
}

void EngineHook::select_area(int area) { workareas().select(area); }

EngineHook& engine_hook() {
  static EngineHook h;
  return h;
}

}  // namespace dbf
