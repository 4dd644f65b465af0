// The product card: what an item costs, sells for and has on hand per
// warehouse, and from whom it was bought, shown from the item grid (the
// record card's right button while the running option code CLAVPASS is
// 48).
#pragma once

#include <string>
#include <vector>

#include "inventory/warehouse_stock.h"
#include "xbase/value.h"

namespace inventory {

// PONESTOCK2: the stock per warehouse of the item at DFAINV's current
// record, as PONESTOCK builds it, into SUMA (rows {code, name, stock, 0})
// and AUXI; with CLAVPASS 48 the line's warehouse MBODEGA is cleared first.
ItemStock PONESTOCK2();

// One purchase of the item from a supplier (ZQPREPRV).
struct SupplierPurchase {
  std::string supplier;  // PROV_CLI
  std::string name;      // EMPRESA
  std::string document;  // TIP + NUMERO
  xb::Value issued;      // EMISION
  double quantity = 0;
  double unit_cost = 0;
  double discount = 0;   // DESC, a percentage
};
// PONEPROVDS: the item's purchases, in the supplier history's order.
std::vector<SupplierPurchase> PONEPROVDS(const std::string& item);

// BOTONDERECHINV: the card of the item at DFAINV's current record.
void BOTONDERECHINV();

void register_product_card_functions();

}  // namespace inventory
