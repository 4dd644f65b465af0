// Routines over the open work areas reached by name: REGULAAREA closes an
// area by its alias, MIDEBUGUER shows the state of the current area.
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "ui/pick_list.h"
#include "ui/registration.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Args;
using xb::Value;

std::string alias_key(std::string_view s) {
  std::string a = xb::upper_text(s);
  const size_t b = a.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : a.substr(b, a.find_last_not_of(' ') - b + 1);
}

// The area whose alias is `alias` (case and surrounding blanks ignored);
// 0 when none. A number written as text is not an alias.
int area_of_alias(std::string_view alias) {
  const std::string key = alias_key(alias);
  if (key.empty()) return 0;
  for (int n : dbf::workareas().used_areas())
    if (alias_key(dbf::workareas().area(n)->alias()) == key) return n;
  return 0;
}

Value REGULAAREA(Args& a) {
  const Value& alias = xb::arg(a, 0);
  if (!alias.is_str()) return Value();
  const int n = area_of_alias(alias.s());
  if (n == 0) return Value();
  // Closed through the engine's own routine so a write failure while the
  // area flushes becomes a runtime error; the selected area is kept.
  dbf::AreaSelect here(dbf::workareas(), n);
  xb::call_function("DBCLOSEAREA", {});
  return Value();
}

std::string shown_or(const Value& v, const char* none) {
  return v.is_nil() ? std::string(none) : shown_text(v);
}

// The diagnostic text of MIDEBUGUER. MAESTRO->CODIGO is shown only when that
// table is open with that field, so the diagnostic itself never fails.
std::string area_report() {
  dbf::WorkAreas& w = dbf::workareas();
  dbf::WorkArea* area = w.current();
  std::string text;
  if (!area) {
    text = "Alias: (ningún área abierta)\n";
  } else {
    text += "Alias: " + area->alias() + "\n";
    text += "Scope superior: " + shown_or(area->scope(0), "(ninguno)") + "\n";
    text += "Scope inferior: " + shown_or(area->scope(1), "(ninguno)") + "\n";
    if (area->relations().empty()) {
      text += "Relación: (ninguna)\n";
    } else {
      const dbf::Relation& r = area->relations().front();
      dbf::WorkArea* child = w.area(r.child);
      text += "Relación: " + (child ? child->alias() : std::to_string(r.child)) + " <- " + r.text + "\n";
    }
    text += "Registro: " + std::to_string(area->recno()) + "\n";
  }
  std::string code = "(no disponible)";
  if (const int m = area_of_alias("MAESTRO"); m != 0) {
    dbf::WorkArea* master = w.area(m);
    if (const int f = master->field_index("CODIGO"); f >= 0) code = shown_text(master->get(f));
  }
  return text + "MAESTRO->CODIGO: " + code;
}

}  // namespace

void register_area_functions() {
  xb::register_functions({
      {"REGULAAREA", REGULAAREA},
      {"MIDEBUGUER",
       [](Args&) {
         kit::msg_info(area_report(), "Depuración");
         return Value();
       }},
  });
}

}  // namespace ui
