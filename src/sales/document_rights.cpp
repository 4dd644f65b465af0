/*
 * Chooses the option code for the current sales document from PEDIDO and COTIZ, and asks
 * ui::may_run about it.
 */
#include "sales/document_rights.h"

#include "ui/option_rights.h"
#include "xbase/memvars.h"

namespace sales {

const char* sales_document_option() {
  // Without PEDIDO, COTIZ is not consulted.
  if (!xb::var_flag("PEDIDO")) return "ZQGES42";
  return xb::var_flag("COTIZ") ? "ZQGES45A" : "ZQGES45";
}

bool may_write_sales_document() { return ui::may_run(sales_document_option()); }

}  // namespace sales
