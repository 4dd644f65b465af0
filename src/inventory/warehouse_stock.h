// An item's stock per warehouse as the voucher, sales, purchase and
// production dialogs show it, and the small checks scripts call beside it.
//
// The stock of a warehouse is its column in the stock table (ZQDAABOD, one
// numeric column "BOD" + code per warehouse) plus what the pending lines of
// both pending tables will move there, except the document being edited
// (stock_pending.h). Rows follow the warehouses (ZQBOD) in code order; a
// pending line naming a warehouse that has no row gets a row of its own,
// so nothing promised is hidden from the user.
//
// PONESTOCK leaves the rows in the public SUMA ({code, name, quantity}) and
// the codes that have a stock column in the public AUXI (in the order of
// the rows); it sets XCOSTO, the suggested unit cost, and XDISPON, the
// quantity to buy ("NP" when the item keeps no minimum stock).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace inventory {

struct WarehouseRow {
  std::string code;  // CODBOD, as stored (2 characters)
  std::string name;  // NOMBOD; blank for a warehouse only pending lines name
  double quantity = 0;
};

struct ItemStock {
  std::vector<WarehouseRow> rows;    // by code
  std::vector<std::string> columns;  // the rows' codes that have a stock column
  double total = 0;
};

// The company's warehouses (ZQBOD), quantity 0, in file order; none when
// the company has no warehouse table.
std::vector<WarehouseRow> company_warehouses();

// Steps one to four of the display: the warehouses, the stock table's
// columns and the pending lines of `item`, sorted by code.
ItemStock stock_of_item(const std::string& item);

// Adds `quantity` to the row of `warehouse`, making the row when missing.
void add_to_warehouse(std::vector<WarehouseRow>& rows, const std::string& warehouse, double quantity);

// What the display suggests for the item: the quantity to buy (nothing
// means "NP": no minimum stock kept) and the unit cost.
struct StockAdvice {
  std::optional<double> to_buy;
  double unit_cost = 0;
};
// The advice for `item` with `total` on hand; `purchase_screen` while the
// purchase invoice or order screen asks (the last purchase cost then wins).
StockAdvice stock_advice(const std::string& item, double total, bool purchase_screen);

// SUMA's rows as the display keeps them; `card_rows` adds the product
// card's fourth element (0).
xb::Value rows_value(const std::vector<WarehouseRow>& rows, bool card_rows);

// PONESTOCK: SUMA, AUXI, XCOSTO and XDISPON for the item in MNO_PARTE.
bool PONESTOCK();

// VALIDABODEG: whether the warehouse of the current pending line (area
// PENDIENTE, else the selected one) has a stock column; "Hay
// irregularidades" when the item has no stock row.
bool VALIDABODEG();

void register_warehouse_stock_functions();

}  // namespace inventory
