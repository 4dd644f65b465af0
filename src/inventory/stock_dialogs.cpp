/*
 * Checks the warehouse code a line holds against a list of warehouse rows and, when the code has
 * no row, lets the user pick one from a grid dialog. MUESTRAEXIST reads its rows from SUMA and its
 * code from MBODEGA, and shows stock per warehouse with totals beneath. MUESTRABOD reads
 * company_warehouses and works on whichever variable the caller names. Both use choose_row to
 * build the dialog and return the chosen index, and code_value to pad the code before
 * assign_or_publish stores it.
 */
#include "inventory/stock_dialogs.h"

#include <algorithm>
#include <vector>

#include "common/routine_args.h"
#include "common/variables.h"
#include "inventory/item_tables.h"
#include "inventory/warehouse_stock.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace inventory {

using xb::Value;

namespace {

constexpr const char* kStockPicture = "99,999,999,999.99";
constexpr const char* kChooseHint = "Doble Click o [ENTER] para seleccionar Bodega";
constexpr const char* kTitle = "Atención.....";

// Rounds the quantity to two decimals, formats it with kStockPicture and trims the padding the
// picture leaves.
std::string shown(double quantity) { return xb::alltrim_text(xb::transform_value(Value::num(quantity, -1, 2), kStockPicture)); }

// The rows SUMA holds ({code, name, quantity, ...}).
std::vector<WarehouseRow> rows_in_suma() {
  std::vector<WarehouseRow> rows;
  const Value suma = xb::get_var("SUMA");
  if (!suma.is_array()) return rows;
  for (const Value& row : suma.a()->items) {
    // Entries that are not arrays or hold fewer than three items are skipped. A code or name that
    // is not a string becomes empty, and a quantity that is not a number becomes zero.
    if (!row.is_array() || row.a()->items.size() < 3) continue;
    const auto& c = row.a()->items;
    rows.push_back({c[0].is_str() ? c[0].s() : std::string(), c[1].is_str() ? c[1].s() : std::string(),
                    c[2].is_num() ? c[2].n() : 0});
  }
  return rows;
}

// Codes are compared after trimming trailing spaces, so "1 " matches "1". The first match wins,
// and the pointer is only valid while `rows` lives.
const WarehouseRow* row_of(const std::vector<WarehouseRow>& rows, const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  for (const WarehouseRow& r : rows)
    if (xb::rtrim_text(r.code) == c) return &r;
  return nullptr;
}

std::string raw_text(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? v.s() : std::string();
}

// A warehouse code as the lines store it: two characters.
Value code_value(const std::string& code) {
  std::string c = xb::rtrim_text(code);
  // Pads short codes to two characters, so "1" becomes "1 ". Longer codes are kept whole, never
  // cut.
  c.resize(std::max<size_t>(c.size(), 2), ' ');
  return Value::str(c);
}

// The list both choices show: one row per warehouse, Enter or a double
// click taking it. Returns the row chosen (from 0), or -1 after Esc.
struct WarehouseList {
  const char* resource;
  std::string title;
  const std::vector<WarehouseRow>* rows;
  bool with_stock;
  std::vector<std::pair<std::string, std::string>> totals;  // label, figure under the list
};

int choose_row(const WarehouseList& l) {
  const std::vector<WarehouseRow>& rows = *l.rows;
  const int totals = static_cast<int>(l.totals.size());
  const int list_height = 230;
  // With three totals the height is 12 + 230 + 10 + 78 + 28 + 44 + 12 = 414: the top margin, the
  // list, a gap, 26 per total line, the hint, the buttons, then the bottom margin.
  const int height = 12 + list_height + 10 + totals * 26 + 28 + 44 + 12;
  kit::Dialog dlg(l.resource, l.title);
  dlg.default_size(460, height);
  kit::Grid grid = dlg.grid(101);
  grid.place(12, 12, 436, list_height);
  if (l.with_stock) {
    grid.columns({"BD", "NOMBRE", "EXIST."}, {40, 250, 120}).right_aligned({3});
  } else {
    grid.columns({"BD", "NOMBRE"}, {40, 370});
  }
  grid.source(static_cast<int>(rows.size()), [&rows](int row, int col) {
    // Grid rows are numbered from 1, so row 1 reads rows[0]. Any column other than 1 or 2 shows
    // the formatted quantity.
    const WarehouseRow& r = rows[static_cast<size_t>(row - 1)];
    return col == 1 ? r.code : col == 2 ? xb::rtrim_text(r.name) : shown(r.quantity);
  });
  int y = 12 + list_height + 10;
  int id = 110;
  for (const auto& [label, figure] : l.totals) {
    dlg.say(id++, label).right().place(12, y, 296, 22);
    dlg.say(id++, figure).right().place(312, y, 132, 22);
    y += 26;
  }
  dlg.say(120, kChooseHint).center().place(12, y, 436, 22);
  y += 28;
  int chosen = -1;
  auto take = [&] {
    // With no current row, take leaves the dialog open and chosen stays -1.
    if (grid.current() < 1) return;
    chosen = grid.current() - 1;
    dlg.end(1);
  };
  grid.on_activate(take);
  dlg.button(1, "&Seleccionar", take).place(236, y, 100, 30);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().place(348, y, 100, 30);
  dlg.on_init([grid]() mutable { grid.set_focus(); });
  dlg.activate();
  return chosen;
}

}  // namespace

bool MUESTRAEXIST() {
  const std::vector<WarehouseRow> rows = rows_in_suma();
  if (rows.empty()) {
    kit::msg_alert("No se han definido Bodegas para la Empresa", kTitle);
    return false;
  }
  if (const WarehouseRow* r = row_of(rows, raw_text("MBODEGA"))) {
    common::assign_or_publish("XEXACT", Value::num(r->quantity, -1, 2));
    return true;
  }
  double total = 0;
  for (const WarehouseRow& r : rows) total += r.quantity;
  // The sum is rounded to three decimals, and both total lines show this same figure.
  total = xb::round_decimal(total, 3);
  const Value to_buy = xb::get_var("XDISPON");
  // A numeric XDISPON is formatted like stock, a string is trimmed, and anything else shows "NP".
  const std::string to_buy_text = to_buy.is_num() ? shown(to_buy.n()) : xb::alltrim_text(to_buy.is_str() ? to_buy.s() : "NP");
  const int chosen = choose_row({"MuestraExist",
                                 "Existencias " + var_text("MNO_PARTE"),
                                 &rows,
                                 true,
                                 {{"Total: ", shown(total)},
                                  {"Total Existencia Actual: ", shown(total)},
                                  {"Por Comprar: ", to_buy_text}}});
  if (chosen >= 0) {
    common::assign_or_publish("MBODEGA", code_value(rows[static_cast<size_t>(chosen)].code));
    common::assign_or_publish("XEXACT", Value::num(rows[static_cast<size_t>(chosen)].quantity, -1, 2));
  }
  // The code is read again after the dialog. After Esc it is still the unmatched typed code, so it
  // gets the "Bodega inexistente" message.
  const std::string code = raw_text("MBODEGA");
  if (!row_of(rows, code)) {
    kit::msg_alert("Bodega inexistente", kTitle);
    return false;
  }
  // A blank code that matched a blank row still returns false.
  return !xb::alltrim_text(code).empty();
}

bool MUESTRABOD(const std::string& variable) {
  const std::vector<WarehouseRow> rows = company_warehouses();
  const std::string typed = raw_text(variable.c_str());
  // The typed code is accepted without a dialog only when it both has a row and is not blank.
  if (row_of(rows, typed) && !xb::alltrim_text(typed).empty()) return true;
  if (rows.empty()) {
    kit::msg_alert("No existen Bodegas creadas", kTitle);
    // Returns true with no warehouses, so the entry is not held back.
    return true;
  }
  const int chosen = choose_row({"MuestraBod", "Bodegas", &rows, false, {}});
  if (chosen >= 0) common::assign_or_publish(variable, code_value(rows[static_cast<size_t>(chosen)].code));
  const std::string code = raw_text(variable.c_str());
  // A blank code after the dialog gives false without any message.
  if (xb::alltrim_text(code).empty()) return false;
  if (!row_of(rows, code)) {
    kit::msg_alert("Bodega inexistente", kTitle);
    return false;
  }
  return true;
}

namespace {

// The variable a warehouse control edits: its cargo, or the name given.
std::string variable_of(const Value& control) {
  // A string argument names the variable directly, and an object supplies it through CARGO. Any
  // other value, a failed send, or a non-string cargo falls back to MBODEGA.
  if (control.is_str()) return xb::alltrim_text(control.s());
  if (!control.is_object()) return "MBODEGA";
  Value cargo;
  xb::Args none;
  if (!control.o()->send("CARGO", none, cargo) || !cargo.is_str()) return "MBODEGA";
  return xb::alltrim_text(cargo.s());
}

}  // namespace

void register_stock_dialog_functions() {
  xb::register_functions({
      {"MUESTRAEXIST", [](xb::Args&) { return Value::logical(MUESTRAEXIST()); }},
      {"MUESTRABOD", [](xb::Args& a) { return Value::logical(MUESTRABOD(variable_of(xb::arg(a, 0)))); }},
  });
}

}  // namespace inventory
