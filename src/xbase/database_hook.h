// The runtime's only view of tables: an interface the table engine installs.
//
// The evaluator resolves a bare name that is no variable as a field of the
// current work area, `alias->field` as a field of another area, and
// `alias->(expr)` by selecting the area, evaluating and selecting back. The
// runtime knows nothing else about tables.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

// Where a compiled field reference last found its field. The runtime keeps
// one per reference and hands it back on every read; only the hook that
// filled it (owner) interprets it, and that hook checks it against the
// areas as they are now before trusting it, so a stale entry costs one
// lookup, never a wrong field.
struct FieldCache {
  const void* owner = nullptr;  // the hook that filled it; nullptr: empty
  std::string alias;            // the alias text the reference gave
  std::string area_alias;       // that area's own alias when it was found
  std::string field;            // the field's name as the table spells it
  int area = 0;
  int index = -1;
};

class DatabaseHook {
 public:
  virtual ~DatabaseHook() = default;
  // Reads a field of the area named by alias (empty: the current area).
  // Returns false when there is no such area or field.
  virtual bool get_field(std::string_view alias, std::string_view field, Value& out) = 0;
  // The same read for a compiled reference that keeps `cache` between
  // reads; a hook without a cheaper path looks the field up by name.
  virtual bool get_field_cached(std::string_view alias, std::string_view field, FieldCache& /*cache*/,
                                Value& out) {
    return get_field(alias, field, out);
  }
  // Writes a field; false when there is no such area or field. Type or width
  // errors are raised as Error by the engine.
  virtual bool put_field(std::string_view alias, std::string_view field, const Value& v) = 0;
  // Selects the area with this alias (or number given as text) and returns
  // the previously selected area number, or -1 when the alias is unknown.
  virtual int select_alias(std::string_view alias) = 0;
  // Selects an area by number.
  virtual void select_area(int area) = 0;
};

// Installs the hook (the engine does so at start-up); nullptr removes it.
void set_database_hook(DatabaseHook* hook);
DatabaseHook* database_hook();

}  // namespace xb
