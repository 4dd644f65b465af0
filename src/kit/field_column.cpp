#include "dbf/workareas.h"
#include "kit/grid_column.h"
#include "xbase/error.h"

#include <utility>

namespace kit {

namespace {
dbf::WorkArea& selected_area() {
  dbf::WorkArea* a = dbf::workareas().current();
  if (!a) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta en el área seleccionada");
  return *a;
}

int field_of(dbf::WorkArea& a, const std::string& field) {
  const int n = a.field_index(field);
  if (n < 0) xb::throw_error(xb::EG_NOVAR, "El campo " + field + " no existe en " + a.alias());
  return n;
}
}  // namespace

GridColumn field_column(const std::string& field, const std::string& heading) {
  GridColumn c;
  c.heading = heading.empty() ? field : heading;
  c.data = [field] {
    dbf::WorkArea& a = selected_area();
    return a.get(field_of(a, field));
  };
  c.editable = true;
  c.assign = [field](const xb::Value& v) -> std::string {
    dbf::WorkArea& a = selected_area();
    const int n = field_of(a, field);
    const uint32_t rec = a.recno();
    const bool held = a.table().record_locked(rec) || a.table().file_locked();
    if (!held && !a.lock_record(rec)) return "Fichero no disponible";
    a.put(n, v);
    a.commit();
    if (!held) a.unlock_record(rec);
    return {};
  };
  return c;
}

GridColumn shown_field_column(const std::string& field, const std::string& heading, int width,
                              const std::string& picture) {
  GridColumn c = field_column(field, heading);
  c.editable = false;
  c.width = width;
  if (!picture.empty()) {
    c.picture = picture;
    c.align = Align::Right;
  }
  return c;
}

GridColumn computed_column(const std::string& heading, int width, std::function<xb::Value()> data) {
  GridColumn c;
  c.heading = heading;
  c.width = width;
  c.data = std::move(data);
  return c;
}

}  // namespace kit
