// Whether the number of the purchase in the dialog is free for its kind:
// the history (the period's posted purchases, or the posted purchase
// orders) must not hold that kind and number, nor may the pending headers
// (CABEZA) hold them for another document. Each table is sought on kind and
// number, so a document with the same number and another kind does not
// hide one with the same kind: a number taken twice would merge two
// documents' lines.
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace purchases {

// True when `w` holds a live record of TIPO `kind` and NUMERO `number`,
// sought through an order on TIPO+NUMERO or NUMERO+TIPO when the area has
// one (else through NUMERO, as the sales check does). The area's order and
// record are kept.
bool holds_purchase(dbf::WorkArea& w, const std::string& kind, const std::string& number);

// The history the number check reads, as TRACMP: the period's ZQTRACMP
// (ordered on NUMERO+TIPO) or, while PEDIDO, the posted orders ZQPEDCP
// (on NUMERO); made from its template when missing. False when not opened.
bool open_purchase_history();

// CHECKNUMCONT: over XTIPO (lower case while PEDIDO) and XNUMERO. A
// changed document (MODIFICA) may keep its own number (VTIPO, VNUMERO).
// Tells the user ("Factura"/"Pedido" + " ya existe", or " se encuentra en
// el Pendiente.") and returns false when the number is taken.
bool CHECKNUMCONT();

void register_number_check_routines();

}  // namespace purchases
