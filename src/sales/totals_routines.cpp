/*
 * Registers, by name, the routines of document totals, purchase totals, the VAT mode chooser and
 * the payment issuers, one module after another.
 */
#include "sales/totals_routines.h"

#include "sales/document_totals.h"
#include "sales/payment_issuers.h"
#include "sales/purchase_total.h"
#include "sales/vat_mode_dialog.h"

namespace sales {

void register_totals_functions() {
  register_document_totals_functions();
  register_purchase_total_functions();
  register_vat_mode_functions();
  register_issuer_functions();
}

}  // namespace sales
