#include "forms/picker.h"

#include <algorithm>

#include "common/container_members.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace common {

using xb::Value;

namespace {

std::string cell_text(const Value& v) {
  if (v.is_str()) return v.s();
  if (v.is_nil()) return {};
  return xb::transform_value(v, "");
}

// Characters a column needs: the widest of its field (found inside an
// expression such as SUBSTR(field, ...)) and its heading.
int column_chars(dbf::WorkArea& w, const std::string& expr) {
  int chars = static_cast<int>(expr.size());
  const std::string up = xb::upper_name(expr);
  for (const auto& f : w.fields())
    if (up.find(f.name) != std::string::npos) chars = std::max(chars, f.width);
  return std::min(chars, 60);
}

}  // namespace

bool PESQUISA(const PickerArgs& a) {
  if (a.receiver.empty()) {
    kit::msg_stop(
        "El 7o. parámentro de la función Pesquisa, la Variable que\nrecibirá la respuesta, no está definido",
        "Atención");
    return false;
  }
  dbf::WorkAreas& areas = dbf::workareas();
  const int area = areas.find_alias(a.alias);
  if (area == 0 || a.columns.empty()) return false;
  dbf::AreaSelect keep(areas, area);
  dbf::WorkArea& w = *areas.area(area);
  const bool empty = !a.value.is_str() || xb::alltrim_text(a.value.s()).empty();
  const Value key = empty ? Value::str(std::string(1, '\xFE')) : a.value;
  if (a.filter.empty()) {
    w.clear_filter();
  } else {
    w.set_filter(xb::compile_block(a.filter), a.filter);
  }
  // A report criterion lists only the cards of its kind (XTEMP).
  const bool criterion = container_flag("OAP99", "lFromZqInf") && !container_flag("OAP99", "lCritZqInf");
  const Value kind = xb::get_var("XTEMP");
  const std::string by_kind = "APLICA == \"" + (kind.is_str() ? kind.s() : std::string()) + "\"";
  if (criterion) w.set_filter(xb::compile_block(by_kind), by_kind);
  w.set_order(1);
  if (!empty && w.seek(key, false)) {
    set_container_member("OAP99", "lFromZqInf", Value::logical(false));
    set_container_member("OAP99", "lCritZqInf", Value::logical(false));
    return true;
  }
  if (criterion) {
    // Not there: the list offers the active cards of the kind.
    const std::string active = w.field_index("ACTIVO") >= 0 ? by_kind + " .AND. ACTIVO" : by_kind;
    w.set_filter(xb::compile_block(active), active);
  } else if (container_flag("OAP99", "lCritZqInf")) {
    set_container_member("OAP99", "lCritZqInf", Value::logical(false));
  }

  // The list, in the second order when there is one, from the nearest key.
  if (w.order_count() >= 2) w.set_order(2);
  std::vector<uint32_t> records;
  for (w.go_top(); !w.eof(); w.skip(1)) records.push_back(w.recno());
  int start = 1;
  if (!empty && (w.seek(key, true), !w.eof())) {
    const auto it = std::find(records.begin(), records.end(), w.recno());
    if (it != records.end()) start = static_cast<int>(it - records.begin()) + 1;
  }
  std::vector<std::string> headings;
  std::vector<int> widths;
  const int cw = kit::text_width("0");
  for (const auto& c : a.columns) {
    headings.push_back(c);
    widths.push_back(column_chars(w, c) * cw + 16);
  }
  int total = 0;
  for (int x : widths) total += x;
  total = std::clamp(total + 56, 320, kit::screen_width() - 80);  // margins and the scroll bar
  const int height = std::min(kit::screen_height() - 200, 420);

  kit::Dialog dlg("PESQUISA", "Seleccione");
  int chosen = 0;
  kit::Grid grid = dlg.grid(101);
  grid.columns(headings, widths)
      .source(static_cast<int>(records.size()),
              [&](int row, int col) {
                w.go_to(records[static_cast<size_t>(row) - 1]);
                return cell_text(xb::eval(a.columns[static_cast<size_t>(col) - 1]));
              })
      .on_activate([&] {
        chosen = grid.current();
        dlg.end(1);
      });
  // The layout is designed for the narrowest list; it grows to the
  // columns (and shrinks on a short screen).
  dlg.default_size(320, 484);
  grid.place(12, 12, 296, 420);
  grid.follow_resize(true, true);
  kit::Button accept = dlg.button(1, "&Aceptar", [&] {
    chosen = grid.current();
    dlg.end(1);
  });
  accept.place(108, 442, 96, 30);
  kit::Button cancel = dlg.button(2, "&Cancelar", [&] { dlg.end(0); });
  cancel.cancel().place(212, 442, 96, 30);
  for (kit::Button b : {accept, cancel}) b.follow_resize(false, false, true, true);
  const kit::Rect designed = grid.geometry();
  dlg.grow(total - 24 - designed.w, height - designed.h);
  grid.set_current(records.empty() ? 0 : start);
  if (dlg.activate() != 1 || chosen < 1 || chosen > static_cast<int>(records.size())) return false;
  w.go_to(records[static_cast<size_t>(chosen) - 1]);
  xb::set_var(a.receiver, xb::eval(a.columns.front()));
  return true;
}

}  // namespace common
