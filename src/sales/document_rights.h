// Whose right a commercial document's dialog, save and delete need,
// whoever reaches them (the option, its picker, a key of another dialog,
// a script calling the routine by name): the right of the option that owns
// the document. Each check tells the user when it refuses.
#pragma once

namespace sales {

// The options of the documents that have a family of their own.
inline constexpr const char* kDeliveryOption = "ZQGES43";
inline constexpr const char* kPointOfSaleOption = "ZQGES42A";

// The option that owns the sales document the variables describe: the
// quotations' (PEDIDO and COTIZ set), the sales orders' (PEDIDO) or the
// sales invoices'.
const char* sales_document_option();

// ui::may_run of sales_document_option().
bool may_write_sales_document();

}  // namespace sales
