// The start of each purchase: the proposed number (counter 6, orders 7)
// and the picker of pending purchases (ZQENCCMP), run by the purchase
// dialog until it says the document is decided.
//
// The pending lines (PENDIENTE, on TIPO+NUMERO) and the pending purchase
// headers (CABEZA, on NUMERO, kinds beginning "C", orders "c") are opened
// shared with their bags rebuilt; the user changes a purchase (its header
// is loaded into the X variables), deletes one (with its lines, giving its
// orders back what it had received of them), starts a new one or leaves.
#pragma once

#include <string>

namespace purchases {

inline constexpr int kPurchaseCounter = 6;
inline constexpr int kPurchaseOrderCounter = 7;

// The purchase CABEZA stands on loaded for a change: kind, number, date,
// supplier, payable account, due date, payment kind and number,
// purchasing department and its account, warehouse, the VAT and grand
// totals; VTIPO, VNUMERO, MODIFICA.
void load_pending_purchase_header();

// Deletes the pending purchase `kind` + `number` (PENDIENTE and CABEZA open
// as the picker holds them), all or nothing after a kill; false, told,
// when it could not be done.
[[nodiscard]] bool delete_pending_purchase(const std::string& kind, const std::string& number);

// One pass: true to run again (the list is shown anew); `leave` (and
// LCANCTODO) set when the user left the option.
bool ZQENCCMP(bool& leave);

void register_purchase_picker_functions();

}  // namespace purchases
