/*
 * Builds an item's stock per warehouse for the dialogs. The warehouse table gives the rows, and
 * the item's row of the stock table fills in their quantities from its "BOD" + code columns.
 * Pending quantities are then added, and the rows are sorted by code and totalled. PONESTOCK
 * publishes that result, along with the advice built from the item master's minimum stock and the
 * balance record, into xBase variables. VALIDABODEG checks a pending line's warehouse against the
 * stock columns. EXISTEN2 and REVISA fold pending quantities into row arrays that scripts already
 * hold. Each table is reached through a BorrowedArea, and when the borrow fails the function
 * returns its empty result.
 */
#include "inventory/warehouse_stock.h"

#include <algorithm>
#include <cmath>

#include "common/company_table.h"
#include "common/messages.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/balance_record.h"
#include "inventory/cost_engine.h"
#include "inventory/borrowed_area.h"
#include "inventory/item_tables.h"
#include "inventory/stock_pending.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/routine_stack.h"
#include "xbase/std_strings.h"

namespace inventory {

using xb::Value;

namespace {

dbf::WorkAreas& W() { return dbf::workareas(); }

// Anything but a number reads as 0, so a blank or non-numeric field adds nothing to a sum.
double number(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  return v.is_num() ? v.n() : 0;
}

// Anything but a string reads as an empty string.
std::string text(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  return v.is_str() ? v.s() : std::string();
}

// Only trailing blanks are ignored, so "01 " and "01" name the same warehouse, while " 01" does
// not.
bool same_code(const std::string& a, const std::string& b) { return xb::rtrim_text(a) == xb::rtrim_text(b); }

// Trimmed, uppercased, then cut or blank-padded to kItemCodeWidth, so that it compares with stored
// NO_PARTE values; with a width of 5, " ab1 " would become "AB1  ".
std::string item_key(const std::string& item) {
  std::string key = xb::upper_text(xb::alltrim_text(item)).substr(0, kItemCodeWidth);
  key.resize(kItemCodeWidth, ' ');
  return key;
}

// The item's row of the stock table, by its order when the table has one.
bool find_stock_row(dbf::WorkArea& w, const std::string& item) {
  const std::string key = item_key(item);
  // When order 1 can be set, the seek alone decides and nothing is scanned; without an order,
  // every live record is read in turn and the first whose NO_PARTE gives the same key wins.
  if (w.set_order(1)) return w.seek(Value::str(key), false);
  const uint32_t count = w.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    w.go_to(r);
    if (!w.deleted() && item_key(text(w, "NO_PARTE")) == key) return true;
  }
  return false;
}

}  // namespace

std::vector<WarehouseRow> company_warehouses() {
  std::vector<WarehouseRow> rows;
  BorrowedArea bod("BOD", warehouses_path(), open_warehouses);
  if (!bod) return rows;
  dbf::WorkArea& w = bod.area();
  const uint32_t count = w.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    w.go_to(r);
    if (w.deleted()) continue;
    const std::string code = text(w, "CODBOD");
    // Rows with a blank code are skipped; each kept row starts at quantity 0 and keeps the code as
    // stored.
    if (xb::alltrim_text(code).empty()) continue;
    rows.push_back({code, text(w, "NOMBOD"), 0});
  }
  return rows;
}

namespace {

// Step two: the stock table's columns "BOD" + code of the item's row into
// the rows they name; the codes that have a column.
std::vector<std::string> add_stock_columns(std::vector<WarehouseRow>& rows, const std::string& item) {
  std::vector<std::string> columns;
  BorrowedArea stock("DAABOD", stock_path(), open_stock);
  if (!stock) return columns;
  dbf::WorkArea& w = stock.area();
  if (!find_stock_row(w, item)) return columns;
  const auto& fields = w.fields();
  // Only names longer than "BOD" that start with it in any case count; "BOD01" gives "01", which
  // must match a warehouse row, so a column whose warehouse is missing from ZQBOD is never shown.
  for (size_t f = 1; f < fields.size(); ++f) {
    const std::string& name = fields[f].name;
    if (name.size() <= 3 || xb::upper_text(name.substr(0, 3)) != "BOD") continue;
    const std::string code = name.substr(3);
    for (WarehouseRow& row : rows) {
      if (!same_code(row.code, code)) continue;
      const Value v = w.get(static_cast<int>(f));
      row.quantity = v.is_num() ? v.n() : 0;
      // The row's own code is recorded, not the column suffix, so stock_of_item can later match it
      // against the sorted rows by exact equality.
      columns.push_back(row.code);
      break;
    }
  }
  return columns;
}

// The purchase invoice and purchase order screens suggest the last
// purchase cost while their lines are being entered (MENUH 1 or 2).
bool on_purchase_screen() {
  // The purchase screens are recognised only when one of the two routines is among the callers and
  // MENUH is 1 or 2.
  const bool purchase = xb::routine_among_callers("ZQGES41", 0) || xb::routine_among_callers("ZQGES44", 0);
  const double menuh = xb::var_number("MENUH");
  return purchase && (menuh == 1 || menuh == 2);
}

}  // namespace

void add_to_warehouse(std::vector<WarehouseRow>& rows, const std::string& warehouse, double quantity) {
  // A warehouse without a row gets one at the end with a blank name; the sum is rounded after each
  // addition, so repeated additions keep kQuantityDecimals places.
  auto row = std::find_if(rows.begin(), rows.end(), [&](const WarehouseRow& r) { return same_code(r.code, warehouse); });
  if (row == rows.end()) row = rows.insert(rows.end(), {warehouse, std::string(), 0});
  row->quantity = xb::round_decimal(row->quantity + quantity, kQuantityDecimals);
}

ItemStock stock_of_item(const std::string& item) {
  ItemStock s;
  s.rows = company_warehouses();
  const std::vector<std::string> columns = add_stock_columns(s.rows, item);
  // The columns were read before this step, so a row created here by a pending line never counts
  // as having a stock column.
  for (const PendingInWarehouse& p : pending_stock_of_item(item_key(item))) add_to_warehouse(s.rows, p.warehouse, p.quantity);
  // stable_sort keeps file order among equal codes; the comparison is a plain string one on the
  // codes as stored.
  std::stable_sort(s.rows.begin(), s.rows.end(), [](const WarehouseRow& a, const WarehouseRow& b) { return a.code < b.code; });
  for (const WarehouseRow& row : s.rows) {
    // Rebuilding the list here puts the column codes in the order of the sorted rows, which is the
    // order AUXI is published in.
    if (std::find(columns.begin(), columns.end(), row.code) != columns.end()) s.columns.push_back(row.code);
    s.total += row.quantity;
  }
  s.total = xb::round_decimal(s.total, kQuantityDecimals);
  return s;
}

StockAdvice stock_advice(const std::string& item, double total, bool purchase_screen) {
  double minimum = 0;
  ItemBalance b;
  {
    BorrowedArea master("DFAINV", item_master_path(), open_item_master);
    BorrowedArea balances("DAAINV", balances_path(), open_item_balances);
    // The balance is read at the master's record number; when that number is past the balance
    // table's end, b keeps its defaults.
    const uint32_t record = master ? find_item(item) : 0;
    if (record != 0) {
      master.area().go_to(record);
      minimum = number(master.area(), "EXMIN");
      if (balances && record <= balances.area().record_count()) {
        balances.area().go_to(record);
        b = read_balance(balances.area());
      }
    }
  }
  StockAdvice a;
  // The quantity to buy is the minimum minus stock on hand plus pedact_vta, floored at 0; for
  // example, minimum 10, total 4 and 3 pending give 9, while total 20 gives 0. A minimum of 0
  // leaves to_buy empty, which shows as "NP".
  if (minimum != 0) a.to_buy = std::max(0.0, xb::round_decimal(minimum - total + b.pedact_vta, kQuantityDecimals));
  // The average cost only while there is stock to average; an item out of
  // stock (or bought in on this screen) is offered at its last cost.
  a.unit_cost = total > 0 && !purchase_screen ? xb::round_decimal(average_cost(b), kUnitCostDecimals) : b.ult_costo;
  return a;
}

Value rows_value(const std::vector<WarehouseRow>& rows, bool card_rows) {
  std::vector<Value> items;
  items.reserve(rows.size());
  for (const WarehouseRow& r : rows) {
    std::vector<Value> row = {Value::str(r.code), Value::str(r.name), Value::num(r.quantity, -1, 2)};
    // The product card's rows carry a fourth element, always 0 here.
    if (card_rows) row.push_back(Value::num(0));
    items.push_back(Value::array(std::move(row)));
  }
  return Value::array(std::move(items));
}

bool PONESTOCK() {
  const std::string item = var_text("MNO_PARTE");
  const ItemStock s = stock_of_item(item);
  std::vector<Value> codes;
  for (const std::string& c : s.columns) codes.push_back(Value::str(c));
  xb::declare_public("SUMA", rows_value(s.rows, false), true);
  xb::declare_public("AUXI", Value::array(std::move(codes)), true);
  const StockAdvice a = stock_advice(item, s.total, on_purchase_screen());
  // Without a quantity to buy, XDISPON holds the string "NP" instead of a number.
  common::assign_or_publish("XDISPON", a.to_buy ? Value::num(*a.to_buy, -1, 2) : Value::str("NP"));
  common::assign_or_publish("XCOSTO", Value::num(a.unit_cost, -1, kUnitCostDecimals));
  return true;
}

bool VALIDABODEG() {
  // The area with alias PENDIENTE is tried first, then the selected area; with neither, the
  // function answers false without a message.
  dbf::WorkArea* line = W().area_with_alias("PENDIENTE");
  if (!line) line = W().current();
  if (!line) return false;
  const std::string item = text(*line, "NO_PARTE");
  const std::string warehouse = xb::rtrim_text(text(*line, "BODEGA"));
  BorrowedArea stock("DAABOD", stock_path(), open_stock);
  if (!stock) return false;
  dbf::WorkArea& w = stock.area();
  // Only a missing stock row raises the alert; a missing column just answers false.
  if (!find_stock_row(w, item)) {
    kit::msg_alert("Hay irregularidades", "Atención.....");
    return false;
  }
  // A blank warehouse fails; otherwise the column looked for is "BOD" plus the right-trimmed code.
  return !warehouse.empty() && w.field_index("BOD" + warehouse) >= 0;
}

namespace {

// The rows of an xBase array of {code, name, quantity[, ...]} rows.
void add_to_row_array(Value& rows, Value* codes, const std::string& warehouse, double quantity) {
  if (!rows.is_array()) return;
  auto& items = rows.a()->items;
  for (Value& row : items) {
    // Entries that are not arrays or have fewer than three cells are passed over.
    if (!row.is_array() || row.a()->items.size() < 3) continue;
    auto& cells = row.a()->items;
    if (!cells[0].is_str() || !same_code(cells[0].s(), warehouse)) continue;
    const double was = cells[2].is_num() ? cells[2].n() : 0;
    // Only the first matching row receives the quantity, and it is rounded to kQuantityDecimals.
    cells[2] = Value::num(xb::round_decimal(was + quantity, kQuantityDecimals), -1, 2);
    return;
  }
  // A new row as long as the rows already there (the product card's have four).
  const size_t width = !items.empty() && items[0].is_array() ? std::max<size_t>(3, items[0].a()->items.size()) : 3;
  // The width is at least 3 and otherwise follows the first row: if that row has 4 cells, the new
  // row is {code, "", quantity, 0}.
  std::vector<Value> row = {Value::str(warehouse), Value::str(""), Value::num(quantity, -1, 2)};
  while (row.size() < width) row.push_back(Value::num(0));
  items.push_back(Value::array(std::move(row)));
  // The code list grows only when a row is created, never when an existing row is added to.
  if (codes && codes->is_array()) codes->a()->items.push_back(Value::str(warehouse));
}

}  // namespace

void register_warehouse_stock_functions() {
  xb::register_functions({
      {"PONESTOCK", [](xb::Args&) { return Value::logical(PONESTOCK()); }},
      {"VALIDABODEG", [](xb::Args&) { return Value::logical(VALIDABODEG()); }},
      // EXISTEN2(aRows[, aCodes]): the pending quantities of MNO_PARTE into
      // the rows; a warehouse without a row gets one (and its code goes to
      // aCodes, the rows' codes, when given).
      {"EXISTEN2", [](xb::Args& a) {
         Value rows = xb::arg(a, 0);
         Value codes = xb::arg(a, 1);
         // The item comes from MNO_PARTE, normalised to the stock key.
         for (const PendingInWarehouse& p : pending_stock_of_item(item_key(var_text("MNO_PARTE"))))
           add_to_row_array(rows, &codes, p.warehouse, p.quantity);
         return Value();
       }},
      // REVISA(aRows, cWarehouse, nQuantity[, aCodes]): one pending quantity
      // into its warehouse's row.
      {"REVISA", [](xb::Args& a) {
         Value rows = xb::arg(a, 0);
         Value codes = xb::arg(a, 3);
         const Value q = xb::arg(a, 2);
         // A non-numeric quantity argument adds 0.
         add_to_row_array(rows, &codes, common::text_arg(a, 1), q.is_num() ? q.n() : 0);
         return Value();
       }},
  });
}

}  // namespace inventory
