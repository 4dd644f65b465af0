// What the pending documents will move, before they are archived or posted.
//
// Two tables hold pending lines: the inventory's movements (ZQPDTINV) and
// the commercial documents' lines (ZQPDTGIN). A dialog that shows stock
// counts the lines of both, except those of the document it is editing, so
// that a user sees what other terminals already promised: the entry kinds
// "CE", "CC", "EN", "CD" add their quantity, every other kind (exits,
// invoices, orders, quotations, delivery notes, tickets) takes it away;
// returns act through the sign of their quantities.
//
// EXISTEN leaves the net pending quantity per item in the publics SUMA
// ({code, quantity} rows) and AUXI (the codes, in the same order);
// EXISTENCIAS reads one item's net from them into XEXACT. The stock display
// counts one item's pending lines per warehouse with pending_by_warehouse.
//
// Sums are made in whole thousandths, so a long list of lines adds up to the
// exact figure the fields hold. A scan reads every record that is not
// deleted, whatever filter or order the caller's area has, and leaves the
// area on the record it was on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {
class WorkArea;
}

namespace inventory {

// An item code as the pending tables compare it: its first 15 characters.
inline constexpr size_t kItemCodeWidth = 15;

// The document being edited, whose own lines are not counted: its kind
// (compared regardless of case) and number.
struct OwnDocument {
  std::string kind;
  std::string number;
};

// +quantity for the entry kinds, -quantity for all others.
double pending_effect(std::string_view kind, double quantity);

struct PendingNet {
  std::string code;  // 15 characters
  double quantity = 0;
};

// The net pending quantity of each item in `tables`, in order of first
// appearance.
std::vector<PendingNet> pending_by_item(const std::vector<dbf::WorkArea*>& tables, const OwnDocument& own);

struct PendingInWarehouse {
  std::string warehouse;  // BODEGA
  double quantity = 0;
};

// One item's pending quantity per warehouse, in order of first appearance.
// In the inventory area (`inventory_area`) a sales line taken from a delivery
// note (nonzero BULTOS) is not counted: its note already took the stock.
std::vector<PendingInWarehouse> pending_by_warehouse(const std::vector<dbf::WorkArea*>& tables,
                                                     std::string_view item, const OwnDocument& own,
                                                     bool inventory_area);

// The stock display's count of `item` as the dialog in hand asks it: its
// pending lines in PENDIENTE (not while a record card shows the product,
// CLAVPASS 48, when no pending table is open) and in the other area's
// pending table, leaving out the document XTIPO + XNUMERO; in the
// inventory area (G_APL "INV") delivery-note sales lines are left out.
std::vector<PendingInWarehouse> pending_stock_of_item(std::string_view item);

// The path variable of the other area's pending table: ZQPDTINV while the
// commercial area (G_APL "GES") works, ZQPDTGIN otherwise.
std::string other_pending_variable();

// EXISTEN: SUMA and AUXI from PENDIENTE and the other area's pending table,
// leaving out the document XTIPO + XNUMERO.
void EXISTEN();
// EXISTENCIAS: XEXACT := the net of the item in XNO_PARTE; unchanged when
// the item has no pending line.
void EXISTENCIAS();

void register_stock_routines();

}  // namespace inventory
