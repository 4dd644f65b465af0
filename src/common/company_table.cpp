#include "common/company_table.h"

#include "dbf/workareas.h"
#include "runner/net.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

std::string company_table(const char* var, const char* file) {
  const Value v = xb::get_var(var);
  if (v.is_str() && !xb::alltrim_text(v.s()).empty()) return xb::alltrim_text(v.s());
  return xb::alltrim_text(xb::get_var("G_CAMINO").s()) + file;
}

OpenedTable::OpenedTable(const std::string& path, const std::string& alias, bool shared)
    : previous_(dbf::workareas().selected()) {
  // The caller may hold the same table under the same alias (a counters
  // dialog taking a number): this open then takes an alias of its own.
  dbf::WorkAreas& w = dbf::workareas();
  const std::string name = w.find_alias(alias) == 0 ? alias : alias + "_" + std::to_string(w.lowest_free());
  if (runner::NETUSE(xb::alltrim_text(path), name, {.shared = shared}))
    area_ = dbf::workareas().selected();
  else dbf::workareas().select(previous_);
}

OpenedTable::~OpenedTable() {
  if (area_) dbf::workareas().close(area_);
  dbf::workareas().select(previous_);
}

dbf::WorkArea& OpenedTable::area() const { return *dbf::workareas().area(area_); }

Value field_value(dbf::WorkArea& w, const char* name) { return field_value(w, w.field_index(name)); }

Value field_value(dbf::WorkArea& w, int index) { return index < 0 ? Value() : w.get(index); }

void append_record(dbf::WorkArea& w) {
  if (!w.append_blank())
    xb::throw_error(xb::EG_APPENDLOCK, "No se pudo agregar un registro a " + w.table().path(), "APPEND", {}, "DBFCDX");
}

bool put_field(dbf::WorkArea& w, const char* name, const Value& v) {
  const int i = w.field_index(name);
  if (i < 0) return false;
  w.put(i, v);
  return true;
}

}  // namespace common
