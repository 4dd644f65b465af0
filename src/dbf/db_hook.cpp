// The runtime's view of the work areas: fields by name in the current area,
// `alias->field`, and `alias->(expression)` through select_alias.
#include "dbf/db_hook.h"

#include "dbf/workareas.h"
#include "xbase/error.h"

namespace dbf {

namespace {

WorkArea* area_for(std::string_view alias) {
  WorkAreas& w = workareas();
  if (alias.empty()) return w.current();
  return w.area(w.find_alias(alias));
}

// Engine faults (a damaged memo, an I/O error) reach the evaluator as
// runtime errors.
template <class F>
auto as_runtime_error(std::string_view field, F&& f) {
  try {
    return f();
  } catch (const DbfError& e) {
    xb::throw_error(xb::EG_CORRUPTION, e.what(), std::string(field), {}, "DBFCDX");
  }
}

}  // namespace

bool EngineHook::get_field(std::string_view alias, std::string_view field, xb::Value& out) {
  WorkArea* a = area_for(alias);
  if (!a) return false;
  int i = a->field_index(field);
  if (i < 0) return false;
  out = as_runtime_error(field, [&] { return a->get(i); });
  return true;
}

bool EngineHook::put_field(std::string_view alias, std::string_view field, const xb::Value& v) {
  WorkArea* a = area_for(alias);
  if (!a) return false;
  int i = a->field_index(field);
  if (i < 0) return false;
  as_runtime_error(field, [&] {
    a->put(i, v);
    return 0;
  });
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
