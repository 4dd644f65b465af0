// The purchase invoice option ZQGES41, the purchase order option ZQGES44
// and the purchase document loop ZQGESCMP they run. An option sets its
// flags (COMPRA for invoices, PEDIDO and PEDCOMP for orders, the print form
// family WFORMA "CMP", the pending-header filter FILTRO, the number memory
// file XFNUMDOC NUMCMP.MEM or NUMPCMP.MEM) and the privates its dialog and
// summary share; the loop is the sales document loop over the purchase
// dialog DLGASTCMP and the pending purchase headers ZQPDTCMP.
//
// Where the purchase loop differs from the sales one: it gives no warnings
// about unposted work (it is itself what posts them); it packs the pending
// lines once at its start and then opens them shared; a printed purchase
// gets no printed mark; and it leaves XAPL as "GES".
#pragma once

#include <functional>

#include "sales/sales_loop.h"

namespace purchases {

// The loop as the purchase option runs it; `dialog` stands in for
// DLGASTCMP when given (empty: DLGASTCMP by name).
sales::DocumentLoop purchase_loop(std::function<bool()> dialog = {});

// ZQGESCMP: the purchase document loop for the running option (orders
// under PEDCOMP print as "GES44", invoices as "GES41").
void ZQGESCMP();

// ZQGES41: under its right, the purchase invoices and returns.
void ZQGES41();

// ZQGES44: under its right, the purchase orders (lower-case kinds, counter
// 7 and NUMPCMP.MEM, only registered items, no supplier prices kept).
void ZQGES44();

void register_purchase_option_functions();

}  // namespace purchases
