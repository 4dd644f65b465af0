/*
 * Runs a modal pick list over a work area. The area is selected, the caller's freed keys are
 * cleared, and a grid bound to the area is built with the caller's columns and opened on the
 * caller's record. A combo box and search box below the grid pass each keystroke to the caller's
 * search. A choice records the record number and ends the dialog with 1, and only that outcome
 * moves the area to the chosen row.
 */
#include "ui/pick_list_dialog.h"

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/work_area_source.h"
#include "ui/grid_stabilise.h"
#include "ui/record_pick_list.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"

namespace ui {

namespace {

// The pick lists' own colours: pale green cells, the focused cell green,
// headings shaded from white to blue.
kit::GridLook pick_look() {
  // Start from a default look so that the row and header padding grow from the kit's own values
  // (+4 and +8) rather than from fixed sizes.
  kit::GridLook look;
  const kit::GridLook kit_default;
  look.cell = {kit::rgb(0, 0, 0), kit::rgb(230, 245, 230)};
  look.header = {kit::rgb(0, 0, 0), kit::rgb(255, 255, 255), kit::rgb(50, 50, 255)};
  look.order_header = {kit::rgb(255, 255, 255), kit::rgb(255, 255, 255), kit::rgb(50, 50, 255)};
  look.row_extra = kit_default.row_extra + 4;
  look.header_extra = kit_default.header_extra + 8;
  look.focused = {kit::rgb(0, 0, 0), kit::rgb(0, 228, 0)};
  look.selected = {kit::rgb(0, 0, 0), kit::rgb(190, 235, 190)};
  look.lines = kit::rgb(160, 200, 160);
  return look;
}

}  // namespace

// Reads the last key, not the text typed. Returning true means validation never keeps the focus in
// the search box.
bool CONTRKEY(kit::DataGrid grid) {
  if (xb::last_key() == xb::K_ENTER) grid.set_focus();
  return true;
}

bool run_pick_list(dbf::WorkArea& area, const PickListSetup& setup) {
  dbf::WorkAreas& areas = dbf::workareas();
  const int caller = areas.selected();
  // Restores the caller's selected area when this function returns.
  dbf::AreaSelect back(areas, caller);
  areas.select(area.number());
  const int shown_area = area.number();
  xb::SetKeyGuard keys;
  // Each freed key gets an empty handler while the list is open; `keys` puts the caller's handlers
  // back when it is destroyed.
  for (int k : kPickListFreedKeys) xb::set_key(k, xb::Value());
  xb::set_var("TECLA", xb::Value::str(std::string(14, 'r')));
  xb::set_var("LCANCSELE", xb::Value::logical(false));

  std::vector<std::string> fields;
  for (const auto& c : setup.columns) fields.push_back(c.expression);

  // The list opens on the caller's current record (a lookup seeks first).
  const bool start_eof = area.eof();
  const uint32_t start = area.recno();
  kit::WorkAreaSource source(shown_area);
  kit::Dialog dlg(setup.resource, "Seleccione un dato");
  const int w = setup.width, h = setup.height;
  dlg.default_size(w, h);
  dlg.set_resizable(true);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.place(6, 6, w - 12, h - 100);
  grid.follow_resize(true, true);
  kit::GridLook look = pick_look();
  // Frozen columns stay while the others pan under the scroll bar.
  look.horizontal_scroll = setup.frozen > 0;
  grid.bind(source).look(look);
  if (setup.frozen > 0) grid.freeze(setup.frozen);
  {
    // The columns are added with the shown area selected. They are copied out of `setup` so that
    // align_by_value works on copies and the caller's setup stays const.
    dbf::AreaSelect here(areas, shown_area);
    std::vector<kit::GridColumn> shown;
    for (const auto& c : setup.columns) shown.push_back(c.column);
    align_by_value(shown);
    for (auto& c : shown) grid.column(std::move(c));
    register_index_columns(grid, area, fields);
  }
  if (!start_eof) {
    area.go_to(start);
    show_current_row(grid, area);
  }

  xb::Value field_pos = xb::Value::integer(1);
  // A 100-blank buffer edited under "@!S40": typed text is upper-cased and scrolls in a
  // 40-character window.
  xb::Value typed = xb::Value::str(std::string(100, ' '));
  kit::ComboBox field_box = dlg.combo(102, setup.search_captions, kit::bind_value(field_pos));
  field_box.place(6, h - 86, 200, 26);
  field_box.follow_resize(false, false, false, true);
  kit::Get search = dlg.get(103, kit::bind_value(typed)).picture("@!S40");
  search.place(214, h - 86, w - 220, 26);
  search.follow_resize(true, false, false, true);
  search.valid([grid] { return CONTRKEY(grid); });
  // The combo position is read at each key. The search runs only when a callback is set and the
  // position is within 1..number of captions: with 3 captions, position 3 searches and 0 or 4 does
  // nothing.
  search.on_typing([&](const std::string& text) {
    const int pos = static_cast<int>(field_pos.n());
    if (setup.search && pos >= 1 && pos <= static_cast<int>(setup.search_captions.size()))
      setup.search(pos, text, grid);
  });

  // Esc and the close box end the list as the cancel button does: whichever
  // way it closes, LCANCSELE tells the caller how it ended.
  uint32_t chosen = 0;
  // A chosen record number of 0 means nothing was chosen. TECLA takes SALIDA's value only on a
  // real choice.
  auto choose = [&] {
    if (!grid.to_current()) return;  // an empty list has nothing to choose
    chosen = area.recno();
    xb::set_var("TECLA", xb::get_var("SALIDA"));
    xb::set_var("LCANCSELE", xb::Value::logical(false));
    dlg.end(1);
  };
  grid.on_enter(choose).on_double_click(choose);
  if (setup.choose_button) {
    dlg.bitmap_button(1, "Ok1", "&Seleccionar", choose).place(w - 192, h - 50, 100, 30);
    dlg.item(1).follow_resize(false, false, true, true);
  }
  dlg.bitmap_button(2, "Exit1", setup.cancel_caption, [&] { dlg.end(0); })
      .cancel()
      .place(w - 86, h - 50, 80, 30);
  dlg.item(2).follow_resize(false, false, true, true);
  dlg.on_init([grid]() mutable { grid.set_focus(); });
  // Only the choose path ends the dialog with 1 and sets `chosen`. The cancel button ends with 0,
  // so any other ending counts as not picked.
  const bool picked = dlg.activate() == 1 && chosen != 0;
  if (picked) {
    // The grid may have moved the pointer after the choice, so the chosen record is made current
    // again.
    area.go_to(chosen);
  } else {
    xb::set_var("LCANCSELE", xb::Value::logical(true));
  }
  return picked;
}

}  // namespace ui
