/*
 * Edits the product lines open under alias FamiProd. BROWSELINEAS opens the table with its GRUFAM
 * index and shows a grid whose buttons lead to DATOSLINEAS and BORRAFICHA. The grid does not walk
 * the table itself: g_rows holds the record numbers in index order, and cell() moves the table to
 * a record for each cell. g_rows is rebuilt after every write. g_dialog lets the card and the
 * deletion find the grid's current row and refresh it. It is put back to its earlier value when
 * the editor closes, and FamiProd is then closed.
 */
#include "inventory/product_lines.h"

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "ui/alert.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

// The grid's control id, shared by the builder, refresh_grid and current_record.
constexpr int kGrid = 110;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Null when FamiProd is not open.
dbf::WorkArea* lines() {
  const int n = W().find_alias("FamiProd");
  return n ? W().area(n) : nullptr;
}

// The live lines' record numbers in code order.
std::vector<uint32_t> g_rows;
kit::Dialog* g_dialog = nullptr;

void load_rows() {
  g_rows.clear();
  dbf::WorkArea* f = lines();
  if (!f) return;
  dbf::AreaSelect here(W(), f->number());
  // The list follows the area's controlling order, so rows come in code order.
  for (f->go_top(); !f->eof(); f->skip(1)) g_rows.push_back(f->recno());
}

// A cell of the grid (rows and columns from 1).
std::string cell(int row, int col) {
  dbf::WorkArea* f = lines();
  // Rows outside the list show empty text.
  if (!f || row < 1 || row > static_cast<int>(g_rows.size())) return "";
  f->go_to(g_rows[row - 1]);
  // Column 1 is the code; any other column is the description.
  return xb::rtrim_text(common::field_value(*f, col == 1 ? "GRUFAM" : "DESCRIPC").s());
}

// Record numbers start at 1, so stand_on 0 matches no row and leaves the current row to the grid.
void refresh_grid(uint32_t stand_on) {
  load_rows();
  if (!g_dialog) return;
  kit::Grid grid = g_dialog->grid(kGrid);
  grid.source(static_cast<int>(g_rows.size()), cell);
  grid.refresh();
  for (size_t i = 0; i < g_rows.size(); ++i)
    if (g_rows[i] == stand_on) grid.set_current(static_cast<int>(i) + 1);
}

uint32_t current_record() {
  if (!g_dialog) return 0;
  const int row = g_dialog->grid(kGrid).current();
  // 0 means the grid has no valid row.
  return row >= 1 && row <= static_cast<int>(g_rows.size()) ? g_rows[row - 1] : 0;
}

// Whether another line than `record` has the code.
bool code_taken(const std::string& code, uint32_t record) {
  dbf::WorkArea* f = lines();
  dbf::AreaSelect here(W(), f->number());
  std::string key = code;
  // The key is padded to the field's three characters, so "A" is sought as "A  ".
  key.resize(3, ' ');
  // A hit on the record being edited does not count, so saving a card with its own code passes.
  const bool found = f->seek(Value::str(key), false) && f->recno() != record;
  return found;
}

}  // namespace

bool DATOSLINEAS(bool is_new) {
  dbf::WorkArea* f = lines();
  if (!f) return false;
  // Modificar with no current row returns false without showing the card.
  const uint32_t record = is_new ? 0 : current_record();
  if (!is_new && record == 0) return false;
  xb::PrivateFrame frame("DATOSLINEAS");
  // A new card starts with blank fields: 3 characters for the code, 30 for the description.
  std::string code = "   ", name(30, ' ');
  if (record) {
    f->go_to(record);
    code = common::field_value(*f, "GRUFAM").s();
    name = common::field_value(*f, "DESCRIPC").s();
  }
  frame.declare("MGRUFAM", Value::str(code));
  frame.declare("MDESCRIPC", Value::str(name));
  kit::Dialog dlg("DATOSLINEAS", is_new ? "Nueva Línea de Productos" : "Línea de Productos");
  // An empty code is refused silently; a duplicate is refused with a message. Aceptar runs the
  // same check again, so nothing is written without it.
  auto code_ok = [record] {
    const std::string c = xb::upper_text(xb::alltrim_text(xb::get_var("MGRUFAM").s()));
    if (c.empty()) return false;
    if (code_taken(c, record)) {
      kit::msg_stop("Registro ya existe.", "Error.....");
      return false;
    }
    return true;
  };
  dlg.say(91, "Código:").right();
  dlg.get(101, kit::bind_var("MGRUFAM")).picture("@!NNN").valid(code_ok);
  dlg.say(92, "Descripción:").right();
  dlg.get(102, kit::bind_var("MDESCRIPC")).picture("@!");
  bool accepted = false;
  dlg.button(1, "&Aceptar", [&] {
    if (!code_ok()) return;
    accepted = true;
    dlg.end(1);
  });
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  if (!accepted) return false;
  // Writing starts only after the dialog closes. A failed append lock or record lock returns false
  // and leaves the table unchanged.
  dbf::AreaSelect here(W(), f->number());
  if (is_new) {
    if (!runner::APPENDLOCK()) return false;
  } else {
    f->go_to(record);
    if (!runner::LOCKR()) return false;
  }
  // The code is stored upper-cased; the description is stored as bound.
  common::put_field(*f, "GRUFAM", Value::str(xb::upper_text(xb::get_var("MGRUFAM").s())));
  common::put_field(*f, "DESCRIPC", xb::get_var("MDESCRIPC"));
  f->commit();
  // The record number is read before unlocking, so the grid then stands on the line just written,
  // which for Nuevo is the appended record.
  const uint32_t at = f->recno();
  f->unlock_all();
  refresh_grid(at);
  return true;
}

bool BORRAFICHA() {
  // Deletion is checked against the editor's right, BROWSELINEAS.
  if (!ui::may_run("BROWSELINEAS")) return false;
  dbf::WorkArea* f = lines();
  const uint32_t record = current_record();
  if (!f || record == 0) return false;
  ui::AlertOptions o;
  o.message = "Seguro desea borrar ficha de la Base de Datos ?";
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención.....";
  // Only the first button, Si, goes on.
  if (ui::ALERT(o) != 1) return false;
  dbf::AreaSelect here(W(), f->number());
  f->go_to(record);
  if (!runner::LOCKR()) return false;
  f->delete_record();
  f->commit();
  f->unlock_all();
  refresh_grid(0);
  return true;
}

void BROWSELINEAS() {
  if (!ui::may_run("BROWSELINEAS")) return;
  bring_item_tables_up_to_date();
  // If the table cannot be opened, no dialog is shown.
  if (!open_table(product_lines_path(), "FamiProd", {common::company_table("GRUPRODX", "GRUPRODX.CDX")}, {"GRUFAM"}))
    return;
  kit::Dialog dlg("BROWSELINEAS", "Líneas de Productos");
  // The earlier pointer is kept so that a nested editor hands it back when it closes.
  kit::Dialog* outer = g_dialog;
  g_dialog = &dlg;
  load_rows();
  // Column widths are measured in digit widths: 10 and 36.
  const int cw = kit::text_width("9");
  kit::Grid grid = dlg.grid(kGrid);
  grid.columns({"CODIGO", "DESCRIPCION"}, {10 * cw, 36 * cw});
  grid.source(static_cast<int>(g_rows.size()), cell);
  // Activating a row acts as Modificar.
  grid.on_activate([] { DATOSLINEAS(false); });
  dlg.button(1, "&Nuevo", [] { DATOSLINEAS(true); });
  dlg.button(2, "&Modificar", [] { DATOSLINEAS(false); });
  dlg.button(3, "&Borrar", [] { BORRAFICHA(); });
  dlg.button(4, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  g_dialog = outer;
  close_alias("FamiProd");
}

void register_product_line_functions() {
  xb::register_functions({
      {"BROWSELINEAS", [](xb::Args&) { BROWSELINEAS(); return Value(); }},
      {"DATOSLINEAS",
       [](xb::Args& a) {
         // Only a logical true first argument makes the card a new one.
         return Value::logical(DATOSLINEAS(!a.empty() && a[0].is_logical() && a[0].l()));
       }},
      {"BORRAFICHA", [](xb::Args&) { return Value::logical(BORRAFICHA()); }},
  });
}

}  // namespace inventory
