// Whose right the purchase dialog, its save and its delete need, whoever
// reaches them (the option, its picker, a script calling the routine by
// name): the purchase orders' option under PEDIDO, else the purchase
// invoices'. Each check tells the user when it refuses.
#pragma once

namespace purchases {

const char* purchase_document_option();

// ui::may_run of purchase_document_option().
bool may_write_purchase_document();

}  // namespace purchases
