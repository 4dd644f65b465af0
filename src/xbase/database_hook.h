// The runtime's only view of tables: an interface the table engine installs.
//
// The evaluator resolves a bare name that is no variable as a field of the
// current work area, `alias->field` as a field of another area, and
// `alias->(expr)` by selecting the area, evaluating and selecting back. The
// runtime knows nothing else about tables.
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace xb {

class DatabaseHook {
 public:
  virtual ~DatabaseHook() = default;
  // Reads a field of the area named by alias (empty: the current area).
  // Returns false when there is no such area or field.
  virtual bool get_field(std::string_view alias, std::string_view field, Value& out) = 0;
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
