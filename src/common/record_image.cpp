#include "common/record_image.h"

#include <string>

#include "common/variables.h"
#include "dbf/workareas.h"
#include "ui/record_lock.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace common {

using xb::Value;

namespace {

struct ImageField {
  std::string name;
  char type = 'C';
  int width = 0;
  int dec = 0;
};

std::vector<ImageField> fields_of(const Value& me) {
  std::vector<ImageField> out;
  if (!me.is_array()) return out;
  for (const Value& row : me.a()->items) {
    if (!row.is_array() || row.a()->items.size() < 2) continue;
    const auto& it = row.a()->items;
    ImageField f;
    f.name = it[0].is_str() ? xb::upper_name(it[0].s()) : std::string();
    f.type = it[1].is_str() && !it[1].s().empty() ? it[1].s()[0] : 'C';
    f.width = it.size() > 2 ? static_cast<int>(it[2].n()) : 0;
    f.dec = it.size() > 3 ? static_cast<int>(it[3].n()) : 0;
    if (!f.name.empty()) out.push_back(f);
  }
  return out;
}

// "M"+field: a caller's private of that name keeps its scope.
void set_image_var(const std::string& field, const Value& v) { PUBLICA("M" + field, v); }

}  // namespace

void PUBLICA(std::string_view name, const Value& value) { assign_or_publish(name, value); }

Value image_fields() {
  Value me = xb::get_var("_ME");
  if (me.is_array()) return me;
  std::vector<Value> rows;
  if (dbf::WorkArea* w = dbf::workareas().current()) {
    for (const auto& f : w->fields())
      rows.push_back(Value::array({Value::str(f.name), Value::str(std::string(1, f.type)), Value::integer(f.width),
                                   Value::integer(f.dec)}));
  }
  me = Value::array(std::move(rows));
  xb::declare_public("_ME", me, true);
  return me;
}

Value empty_field_value(char type, int width, int dec) {
  switch (type) {
    case 'N': case 'F': return Value::num(0, width, dec);
    case 'D': return Value::date(0);
    case 'L': return Value::logical(false);
    case 'M': return Value::memo(" ");
    default: return Value::str(std::string(static_cast<size_t>(width > 0 ? width : 0), ' '));
  }
}

void IGUAL_VAR() {
  dbf::WorkArea* w = dbf::workareas().current();
  for (const auto& f : fields_of(image_fields())) {
    const int i = w ? w->field_index(f.name) : -1;
    set_image_var(f.name, i >= 0 ? w->get(i) : empty_field_value(f.type, f.width, f.dec));
  }
}

void INIC_VAR() {
  for (const auto& f : fields_of(image_fields())) set_image_var(f.name, empty_field_value(f.type, f.width, f.dec));
}

bool REPL_VAR() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w) return false;
  const auto fields = fields_of(image_fields());
  // At end of file there is no record to write; locking the phantom
  // record would wait for ever.
  if (w->eof()) return true;
  if (!ui::lock_current(*w)) return false;
  {
    for (const auto& f : fields) {
      const int i = w->field_index(f.name);
      const std::string name = "M" + f.name;
      if (i >= 0 && xb::var_exists(name)) w->put(i, xb::get_var(name));
    }
    w->commit();
  }
  w->unlock_record(w->recno());
  return true;
}

}  // namespace common
