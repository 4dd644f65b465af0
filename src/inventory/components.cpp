/*
 * Loads, edits and stores the components of a composite item. CARGACOMP takes the item code from
 * MNO_PARTE and gets its rows from g_held or components_of. It then runs ZQEDITCOMPON, which
 * points g_editor at its dialog and row vector so that the named routines can work on them through
 * the XCOMPCOD and XCOMPCAN variables. Kept rows are written by save_components, or, for an item
 * being created, held in g_held until save_held_components writes them.
 */
#include "inventory/components.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/f4_lookup.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/keyed_store.h"
#include "runner/net.h"
#include "ui/alert.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/transform.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kErrorTitle = "Error.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

// resize pads short text and also cuts longer text: "AB" becomes "AB" plus 13 spaces, and a
// 20-character code keeps only its first 15.
std::string padded(std::string s, size_t width = 15) {
  s.resize(width, ' ');
  return s;
}

// A field that is not a string reads as empty, so it never matches a non-empty item code.
std::string text_of(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

// The editor's state, which its named routines work on.
struct Editor {
  std::string item;
  std::vector<Component>* rows = nullptr;
  int editing = -1;  // the row being changed; -1 while adding
  kit::Dialog* dlg = nullptr;
};
// Null outside the editor, and every named routine returns early then; a nested editor saves the
// outer pointer and puts it back when it ends.
Editor* g_editor = nullptr;

// The components of the item being created, kept until it is written.
struct HeldComponents {
  std::string item;
  std::vector<Component> rows;
};
// One slot only: holding rows for another item replaces whatever was held.
HeldComponents g_held;

constexpr int kCode = 101, kName = 102, kQuantity = 103, kGrid = 110;
constexpr int kAdd = 1, kModify = 2, kDelete = 3, kEnd = 4;

std::string quantity_text(double q) { return xb::transform_value(Value::num(q, -1, 6), "9,999,999.999999"); }

// The grid over the editor's rows (rows and columns from 1).
void show_rows() {
  if (!g_editor) return;
  std::vector<Component>* rows = g_editor->rows;
  kit::Grid grid = g_editor->dlg->grid(kGrid);
  // The lambda holds the vector's pointer, so each refresh reads the rows as they are now; a row
  // number outside them shows empty text.
  grid.source(static_cast<int>(rows->size()), [rows](int r, int c) -> std::string {
    if (r < 1 || r > static_cast<int>(rows->size())) return "";
    const Component& x = (*rows)[r - 1];
    // Column 1 is the code, 2 the name, and any other column the formatted quantity.
    return c == 1 ? x.code : c == 2 ? x.name : quantity_text(x.quantity);
  });
  grid.refresh();
}

}  // namespace

std::vector<Component> components_of(const std::string& item) {
  std::vector<Component> rows;
  common::OpenedTable t(components_path(), "CARGCOMP");
  if (!t.ok()) return rows;
  dbf::WorkArea& w = t.area();
  dbf::AreaSelect here(W(), w.number());
  for (w.go_top(); !w.eof(); w.skip(1)) {
    // Only rows of this item with an empty AJ_OP are components; the rest of the table is skipped.
    if (text_of(w, "CODART") != item || text_of(w, "AJ_OP") != "") continue;
    const std::string code = text_of(w, "NO_PARTE");
    // The name is looked up again in the item table, not read from this table.
    rows.push_back({code, item_name(code), common::field_value(w, "CANTIDAD").n()});
  }
  return rows;
}

bool save_components(const std::string& item, const std::vector<Component>& rows) {
  common::OpenedTable t(components_path(), "GRABCOMP");
  if (!t.ok()) {
    kit::msg_stop("No se pudo abrir " + components_path() + ". No se grabaron los componentes.", kErrorTitle);
    return false;
  }
  dbf::WorkArea& w = t.area();
  dbf::AreaSelect here(W(), w.number());
  // When the lock fails, this returns false without showing a message.
  if (!runner::LOCKF()) return false;
  // The old record numbers are gathered before anything is appended, so none of the new rows can
  // be deleted below.
  std::vector<uint32_t> old;
  for (uint32_t r = 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    if (!w.deleted() && text_of(w, "CODART") == item && text_of(w, "AJ_OP").empty()) old.push_back(r);
  }
  std::string failure;
  try {
    for (const auto& c : rows) {
      // On an append failure the loop stops, rows already appended stay, and the old ones are not
      // deleted.
      if (!w.append_blank(false)) {
        failure = "No se pudo agregar un componente.";
        break;
      }
      common::put_field(w, "NO_PARTE", Value::str(padded(c.code)));
      common::put_field(w, "CODART", Value::str(padded(item)));
      common::put_field(w, "CANTIDAD", Value::num(c.quantity, -1, 6));
      w.commit();
    }
    // The old records go only after every new row was appended; an exception before this point
    // leaves both old and new.
    if (failure.empty()) {
      for (uint32_t r : old) {
        w.go_to(r);
        w.delete_record();
      }
      w.commit();
    }
  } catch (const std::exception& e) {
    failure = std::string("No se pudieron grabar los componentes:\n") + e.what();
  }
  // Reached on success and on failure alike, so the lock never outlives the call.
  w.unlock_all();
  if (failure.empty()) return true;
  kit::msg_stop(failure + "\nLos componentes anteriores del artículo se conservan.", kErrorTitle);
  return false;
}

// Looks up the component typed: its name, or the not-registered text and
// false. An empty code passes (there is no line to store yet).
bool BUSNOMINCMP() {
  if (!g_editor) return false;
  // The code is trimmed, upper-cased and written back at 15 characters, so the field shows the
  // normalized code.
  const std::string code = xb::upper_text(xb::alltrim_text(xb::get_var("XCOMPCOD").s()));
  xb::set_var("XCOMPCOD", Value::str(padded(code)));
  if (code.empty()) {
    g_editor->dlg->item(kName).set_text("");
    return true;
  }
  // find_item returning 0 means not registered; the name field then shows common::kItemNotFound.
  const bool found = find_item(code) != 0;
  g_editor->dlg->item(kName).set_text(found ? item_name(code) : common::kItemNotFound);
  return found;
}

// Clears the line fields and goes back to the code.
void ENCERACOMP() {
  if (!g_editor) return;
  xb::set_var("XCOMPCOD", Value::str(padded("")));
  xb::set_var("XCOMPCAN", Value::num(0, -1, 6));
  // Back to -1, so the next stored line is appended.
  g_editor->editing = -1;
  g_editor->dlg->item(kName).set_text("");
  g_editor->dlg->item(kCode).refresh();
  g_editor->dlg->item(kQuantity).refresh();
  g_editor->dlg->item(kCode).set_focus();
}

// Stores the line (leaving the quantity).
bool GRABACOMPON() {
  if (!g_editor) return false;
  // Returning true lets the quantity field be left while no code is typed.
  if (xb::alltrim_text(xb::get_var("XCOMPCOD").s()).empty()) return true;  // nothing typed yet
  if (!BUSNOMINCMP()) return false;
  // The code is read again after BUSNOMINCMP has normalized it.
  const Component c{xb::alltrim_text(xb::get_var("XCOMPCOD").s()), item_name(xb::get_var("XCOMPCOD").s()),
                    xb::get_var("XCOMPCAN").n()};
  auto& rows = *g_editor->rows;
  // An editing index out of range falls through to appending.
  if (g_editor->editing >= 0 && g_editor->editing < static_cast<int>(rows.size())) rows[g_editor->editing] = c;
  else rows.push_back(c);
  show_rows();
  // Rows are numbered from 1: the changed row, or the last one appended. This must run before
  // ENCERACOMP resets editing.
  g_editor->dlg->grid(kGrid).set_current(g_editor->editing >= 0 ? g_editor->editing + 1 : static_cast<int>(rows.size()));
  ENCERACOMP();
  return true;
}

// Loads the grid's row for changing.
void MODIFCOMPON() {
  if (!g_editor) return;
  // A current row of 0, or one past the end, selects nothing and leaves the fields as they are.
  const int row = g_editor->dlg->grid(kGrid).current() - 1;
  if (row < 0 || row >= static_cast<int>(g_editor->rows->size())) return;
  const Component& c = (*g_editor->rows)[row];
  xb::set_var("XCOMPCOD", Value::str(padded(c.code)));
  xb::set_var("XCOMPCAN", Value::num(c.quantity, -1, 6));
  g_editor->dlg->item(kCode).refresh();
  g_editor->dlg->item(kQuantity).refresh();
  g_editor->dlg->item(kName).set_text(c.name);
  // The row is marked for replacement, and focus goes to the quantity, whose check stores the
  // line.
  g_editor->editing = row;
  g_editor->dlg->item(kQuantity).set_focus();
}

// Back to the grid and the buttons.
void ACCBTNCOMP() {
  if (g_editor) g_editor->dlg->item(kGrid).set_focus();
}

// Terminar: whether the rows are kept.
bool FINEDITCOMP() {
  ui::AlertOptions o;
  o.message = "Desea actualizar datos ?";
  o.buttons = {" &Si ", " &No "};
  o.title = "Atención.....";
  // Only the first button, Si, keeps the rows.
  return ui::ALERT(o) == 1;
}

bool ZQEDITCOMPON(const std::string& code, const std::string& name, std::vector<Component>& rows) {
  // XCOMPCOD and XCOMPCAN are declared for this editor's frame only.
  xb::PrivateFrame frame("ZQEDITCOMPON");
  frame.declare("XCOMPCOD", Value::str(padded("")));
  frame.declare("XCOMPCAN", Value::num(0, -1, 6));
  kit::Dialog dlg("ZQEDITCOMPON", "Componentes de:  " + code + "  -  " + name);
  Editor ed{code, &rows, -1, &dlg};
  Editor* outer = g_editor;
  g_editor = &ed;
  xb::SetKeyGuard keys;
  // F4 runs the ZQCONTRA lookup, which fills XCOMPCOD.
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args&) {
    common::ZQCONTRA("G2", "XCOMPCOD");
    return Value();
  }));
  dlg.say(91, "Código:").right();
  // The code can be left only when it is empty or names a registered item.
  dlg.get(kCode, kit::bind_var("XCOMPCOD")).picture("@!").valid([] { return BUSNOMINCMP(); });
  dlg.say(92, "Descripción:").right();
  dlg.say(kName, "");
  dlg.say(93, "Cantidad:").right();
  // Leaving the quantity stores the whole line through GRABACOMPON.
  dlg.get(kQuantity, kit::bind_var("XCOMPCAN")).picture("9,999,999.999999").valid([] { return GRABACOMPON(); });
  // Grid columns are sized in widths of the digit 9.
  const int cw = kit::text_width("9");
  kit::Grid grid = dlg.grid(kGrid);
  grid.columns({"No. Parte", "Descripción", "Cantidad"}, {13 * cw, 30 * cw, 16 * cw});
  show_rows();
  grid.on_activate([] { MODIFCOMPON(); });
  // Stays false on Esc and on a No answer, so the caller discards the rows.
  bool keep = false;
  dlg.button(kAdd, "&Incluir", [] { ENCERACOMP(); });
  dlg.button(kModify, "&Modificar", [] { MODIFCOMPON(); });
  dlg.button(kDelete, "&Eliminar", [&] {
    const int row = grid.current() - 1;
    // Nothing happens when no valid row is selected or the user declines.
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    if (!ui::confirm_delete_record("Atención.....")) return;
    rows.erase(rows.begin() + row);
    show_rows();
    ACCBTNCOMP();
  });
  dlg.button(kEnd, "&Terminar", [&] {
    keep = FINEDITCOMP();
    dlg.end(keep ? 1 : 0);
  });
  // Esc: with no rows the editor closes; otherwise back to the grid.
  dlg.button(99, "", [&] {
    if (rows.empty()) dlg.end(0);
    else ACCBTNCOMP();
  }).cancel().hide();
  dlg.activate();
  // The outer editor, if any, gets the routines back once the dialog closes.
  g_editor = outer;
  return keep;
}

void CARGACOMP() {
  const std::string code = xb::upper_text(xb::alltrim_text(xb::get_var("MNO_PARTE").s()));
  if (code.empty()) return;
  const Value action = xb::get_var("MENUH");
  // Creating only when MENUH is the number 1; any other value or type edits the stored components.
  const bool creating = action.is_num() && action.n() == 1;
  // Held rows are reused only for the same code; holding rows for "A" and creating "B" loads B's
  // components from the table.
  std::vector<Component> rows = creating && g_held.item == code ? g_held.rows : components_of(code);
  // Routines the editor runs by name tell a composite item that already
  // has components by "ProdComp"; it is cleared however the editor ends.
  struct ProdCompKey {
    explicit ProdCompKey(bool loaded) {
      if (loaded) runner::ESTATICA("ProdComp", Value::logical(true));
    }
    ~ProdCompKey() { runner::ESTATICA("ProdComp", Value::logical(false)); }
  } key(!rows.empty());
  const Value name = xb::get_var("MNOMBRE");
  // A cancelled edit neither saves nor holds, so earlier held rows stay.
  if (!ZQEDITCOMPON(code, name.is_str() ? xb::alltrim_text(name.s()) : "", rows)) return;
  // A new item's components wait for the item: written before it, they
  // would stay behind when its creation fails or is cancelled.
  if (creating) g_held = {code, rows};
  else save_components(code, rows);
}

void hold_no_components() { g_held = {}; }

bool save_held_components(const std::string& item) {
  // Copied and cleared first, so the held rows are used up even when the item differs or the write
  // fails.
  const HeldComponents held = g_held;
  g_held = {};
  // Nothing to write counts as success.
  if (held.item != item || held.rows.empty()) return true;
  return save_components(item, held.rows);
}

void register_component_functions() {
  xb::register_functions({
      {"CARGACOMP", [](xb::Args&) { CARGACOMP(); return Value(); }},
      {"ZQEDITCOMPON",
       [](xb::Args&) {
         // The name ZQEDITCOMPON runs the whole load-edit-save path, not only the editor.
         CARGACOMP();
         return Value();
       }},
      {"GRABACOMPON", [](xb::Args&) { return Value::logical(GRABACOMPON()); }},
      {"MODIFCOMPON", [](xb::Args&) { MODIFCOMPON(); return Value(); }},
      {"ACCBTNCOMP", [](xb::Args&) { ACCBTNCOMP(); return Value(); }},
      {"FINEDITCOMP", [](xb::Args&) { return Value::logical(FINEDITCOMP()); }},
      {"BUSNOMINCMP", [](xb::Args&) { return Value::logical(BUSNOMINCMP()); }},
  });
}

}  // namespace inventory
