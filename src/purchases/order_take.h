// F7 in the purchase, sales-invoice and delivery-note dialogs (REC_PEDIDO):
// the open lines of the third party's posted orders (ZQTRAPED) taken into
// the document's work table (BUFFER), each tied to its order line through
// an entry of LISTA_PEDIDO ("$" + work record in 7 digits + "@" + order
// line in 7 digits). The save then adds the taken quantity to the order
// line's SUPLIDO; a taken line deleted before the save adds nothing.
//
// A purchase takes the purchase orders ("cc", "ce", "cd"); the sales
// invoice and the delivery note take the sales orders ("fe", "fc", "fh",
// "fl", "ft", "fd"). A line is open while CANTIDAD differs from SUPLIDO.
// An order line this document already holds, tied to a live line, is not
// offered again: the save would supply it twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbf {
class WorkArea;
}

namespace purchases {

// Whether order lines of `kind` are taken in a purchase (`purchase`) or in
// the sales documents.
bool offered_kind(const std::string& kind, bool purchase);

// The open order lines of `third_party` in `orders` (ordered on PROV_CLI:
// read by a seek, never a scan), of the kinds of the dialog, leaving out
// the records in `held`; record numbers in the order's sequence. The area
// keeps its position.
std::vector<uint32_t> open_order_lines(dbf::WorkArea& orders, const std::string& third_party, bool purchase,
                                       const std::vector<uint32_t>& held);

// The order lines LISTA_PEDIDO ties to live lines of `work`.
std::vector<uint32_t> order_lines_held(dbf::WorkArea& work);

// Appends to `work` one line per order line in `chosen` that is still
// open: the remaining quantity, cost and price in proportion to it, the
// order number in ORDEN_PROD and the remaining quantity in CANT_PEDID, BULTOS
// 1 in a delivery note; each line's link added to LISTA_PEDIDO (and
// LEN_PEDIDO, their count). Returns how many lines were appended.
int take_order_lines(dbf::WorkArea& orders, dbf::WorkArea& work, const std::vector<uint32_t>& chosen,
                     bool delivery_note);

enum class OrderTake {
  NotHere,    // not while a line is changed, in an order, or a list is open
  NoLines,    // the third party has no open line (told)
  Cancelled,  // the list was left without choosing
  Taken,
  Failed,     // a table could not be opened or made (told)
};

// The take without the check of the focused field: the list of open lines
// ("ZQventa.ZQ" over the pick table Tempo2.dbf) and the chosen lines
// appended, the dialog's grid and totals shown again.
OrderTake take_open_orders();

// F7: only on the item field (XNO_PARTE).
OrderTake REC_PEDIDO();

void register_order_take_routines();

}  // namespace purchases
