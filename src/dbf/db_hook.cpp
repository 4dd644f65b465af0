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

// A cached place is trusted only when the area is still open under the
// same alias (aliases are unique among open areas, so the alias text still
// names it) and the field at the cached index still has the cached name
// (names are unique within a table). Closing the area, opening another
// table in it or selecting another area fails one of these checks or
// leaves the answer right; then the field is looked up by name again.
bool EngineHook::get_field_cached(std::string_view alias, std::string_view field, xb::FieldCache& cache,
                                  xb::Value& out) {
  WorkAreas& w = workareas();
  WorkArea* a = nullptr;
  int i = -1;
  if (cache.owner == this && (alias.empty() || alias == cache.alias)) {
    WorkArea* held = alias.empty() ? w.current() : w.area(cache.area);
    if (held && (alias.empty() || held->alias() == cache.area_alias)) {
      const auto& fields = held->fields();
      if (cache.index >= 0 && static_cast<size_t>(cache.index) < fields.size() &&
          fields[static_cast<size_t>(cache.index)].name == cache.field) {
        a = held;
        i = cache.index;
      }
    }
  }
  if (!a) {
    const int n = alias.empty() ? w.selected() : w.find_alias(alias);
    a = w.area(n);
    if (!a) return false;
    i = a->field_index(field);
    if (i < 0) return false;
    cache.owner = this;
    cache.alias.assign(alias);
    cache.area_alias = a->alias();
    cache.field = a->fields()[static_cast<size_t>(i)].name;
    cache.area = n;
    cache.index = i;
  }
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
