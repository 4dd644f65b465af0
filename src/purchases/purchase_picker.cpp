/*
 * Runs one pass of the pending-purchase picker and carries out what the user chose in it. ZQENCCMP
 * proposes the number, reopens the purchase tables filtered to the option's kinds, runs
 * sales::settle_pending_in over the purchase scope, then shows the list. RESPU 1 loads the chosen
 * CABEZA record into the X variables through load_pending_purchase_header; RESPU 2 deletes it
 * through the shared sales delete with the purchase scope. The scope and the filter both follow
 * PEDIDO, so orders and invoices never see each other's headers.
 */
#include "purchases/purchase_picker.h"

#include "accounting/account_validators.h"
#include "accounting/voucher_menus.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "purchases/purchase_rights.h"
#include "purchases/purchase_tables.h"
#include "sales/pending_delete.h"
#include "sales/pending_picker.h"
#include "sales/picker_routine.h"
#include "sales/picker_steps.h"
#include "sales/work_files.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

bool orders() { return xb::var_flag("PEDIDO"); }

// A purchase has no instalments, payments or taken notes; its lines take
// from purchase orders, its header names the supplier, and its serial
// numbers go with it.
const sales::DeleteScope& purchase_scope() {
  static const sales::DeleteScope scope{"ZQBORCMP.INT", "ZQENCCMP", false, 'c', "PROVEEDOR",
                                        {{"ZQDFASER", "ZQDFASER.DBF", "TIPO", "NUMERO"}}, purchase_document_option};
  return scope;
}

// The option's kinds: invoices, returns and cash purchases begin "C",
// orders "c".
std::string header_filter() { return orders() ? "LEFT(TIPO,1)==\"c\"" : "LEFT(TIPO,1)==\"C\""; }

}  // namespace

void load_pending_purchase_header() {
  dbf::WorkArea& h = *W().area_with_alias(sales::kPendingHeadersAlias);
  // By field name: the header is written by a value list filling by type,
  // but a reader must not depend on that order.
  static const std::pair<const char*, const char*> kPairs[] = {
      {"XTIPO", "TIPO"},         {"XNUMERO", "NUMERO"},           {"XEMISION", "EMISION"},
      {"XFECHA_TRA", "EMISION"}, {"XPROV_CLI", "PROVEEDOR"},      {"XCTA_CXP", "CTA_CXP"},
      {"XVENCE", "VENCE"},       {"XTIPO_DOC", "TIPO_DOC"},       {"XNUM_DOC", "NUM_DOC"},
      {"XCTA_COMPRA", "CTA_COMPRA"}, {"XDP_COMPRA", "DP_COMPRA"}, {"XBODEGA", "BODEGA"},
      {"XTOTAL_CMP", "TOTAL_CMP"}, {"XRECARGO", "RECARGO"}};
  // A field the table lacks reads as nil and leaves its variable with the value it already had.
  for (const auto& [var, field] : kPairs) {
    const Value v = common::field_value(h, field);
    if (!v.is_nil()) set_var(var, v);
  }
  double vat = 0;
  // Non-numeric or missing class totals count as 0; TOT_A 19.00 and TOT_B 5.00 give NSUMIVAT
  // 24.00.
  for (const char* field : {"TOT_A", "TOT_B", "TOT_C", "TOT_D"}) {
    const Value v = common::field_value(h, field);
    if (v.is_num()) vat += v.n();
  }
  const Value total = common::field_value(h, "TOTAL_CMP");
  set_var("NSUMIVAT", Value::num(vat, 17, 2));
  set_var("NSUMGTOT", Value::num(total.is_num() ? total.n() : 0, 17, 2));
  set_var("VTIPO", common::field_value(h, "TIPO"));
  set_var("VNUMERO", common::field_value(h, "NUMERO"));
  // With MODIFICA true the save takes the old kind and number from VTIPO and VNUMERO and rewrites
  // that purchase.
  set_var("MODIFICA", Value::logical(true));
  set_var("LMODIFDOCM", Value::logical(true));
}

bool delete_pending_purchase(const std::string& kind, const std::string& number) {
  return sales::delete_pending_in(purchase_scope(), kind, number);
}

bool ZQENCCMP(bool& leave) {
  leave = false;
  // Proposed before the list, so a new purchase chosen from it starts numbered: counter 7 for
  // orders, 6 otherwise.
  sales::propose_number(orders() ? kPurchaseOrderCounter : kPurchaseCounter);
  set_var("MODIFICA", Value::logical(false));
  if (!reopen_purchase_tables(header_filter())) return sales::leave_picker(leave);
  (void)sales::settle_pending_in(purchase_scope());
  const std::string title = orders() ? "Pedidos de Compras en el Pendiente" : "Compras en el Pendiente";
  // A result from pick_pending ends the pass with it; otherwise the current CABEZA record is the
  // purchase the user picked.
  if (const std::optional<bool> end = sales::pick_pending(title, leave)) return *end;
  dbf::WorkArea& h = *W().area_with_alias(sales::kPendingHeadersAlias);
  const int respu = static_cast<int>(xb::get_var("RESPU").n());
  // Any other answer returns true, so the list is shown again.
  if (respu != 1 && respu != 2) return true;
  if (respu == 2) {
    (void)delete_pending_purchase(common::field_text(h, "TIPO"), common::field_text(h, "NUMERO"));
    return true;
  }
  // False ends the picker with the purchase loaded for change.
  load_pending_purchase_header();
  return false;
}

void register_purchase_picker_functions() {
  xb::register_functions({
      {"ZQENCCMP", sales::picker_routine(ZQENCCMP)},
  });
}

}  // namespace purchases
