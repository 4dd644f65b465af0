/*
 * Picks whose right guards purchase writes: the purchase orders' option under PEDIDO, else the
 * invoices' option.
 */
#include "purchases/purchase_rights.h"

#include "ui/option_rights.h"
#include "xbase/memvars.h"

namespace purchases {

const char* purchase_document_option() { return xb::var_flag("PEDIDO") ? "ZQGES44" : "ZQGES41"; }

bool may_write_purchase_document() { return ui::may_run(purchase_document_option()); }

}  // namespace purchases
