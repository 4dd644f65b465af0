/*
 * Runs one pass of the pending delivery-note picker. The pass proposes the next number, reopens
 * the pending lines and headers, settles an interrupted delete and shows the pending list. It then
 * either deletes the chosen note or loads its header into the X variables for a change.
 * load_pending_delivery_header reads the record CABEZA stands on, so it must follow a successful
 * reopen and the pick. The reopen restores whichever work area was selected before it.
 */
#include "sales/delivery_picker.h"

#include "accounting/account_validators.h"
#include "accounting/voucher_menus.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "sales/delivery_delete.h"
#include "sales/delivery_tables.h"
#include "sales/pending_picker.h"
#include "sales/picker_routine.h"
#include "sales/picker_steps.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// Alias under which the pending delivery-note headers are open, read by the reopen and the loader.
constexpr const char* kHeaders = "CABEZA";

// The option's filter on the headers; the notes' own when none is set.
std::string header_filter() {
  // An unset, non-string or blank FILTRO falls back to the notes' own filter, so the headers are
  // always opened with some filter.
  const Value f = xb::get_var("FILTRO");
  const std::string text = f.is_str() ? xb::alltrim_text(f.s()) : std::string();
  return text.empty() ? "Tipo=Upper(Tipo)" : text;
}

}  // namespace

bool reopen_pending_delivery_tables() {
  const int previous = W().selected();
  // Short-circuits: CABEZA is not reopened when PENDIENTE fails, and the result is false either
  // way.
  const bool ok =
      reopen_pending_table("PENDIENTE", common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF"),
                           common::company_table("ZQPDGIX1", "ZQPDGIX1.CDX"), "TIPO+NUMERO") &&
      reopen_pending_table(kHeaders, delivery_headers_path(), delivery_headers_bag(), "NUMERO");
  if (ok) {
    // Dereferenced only under ok, which means the CABEZA alias was opened just before.
    dbf::WorkArea& h = *W().area_with_alias(kHeaders);
    const std::string filter = header_filter();
    // The filter is compiled to a block and its text is stored alongside it. The area is then
    // moved to its top.
    h.set_filter(xb::compile_block(filter), filter);
    h.go_top();
  }
  // Restores the selection on success and failure alike, since both opens select areas of their
  // own.
  W().select(previous);
  return ok;
}

void load_pending_delivery_header() {
  dbf::WorkArea& h = *W().area_with_alias(kHeaders);
  struct Pair {
    const char* var;
    const char* field;
  };
  // By field name: the header is written by a value list filling by type,
  // but a reader must not depend on that order.
  static const Pair kPairs[] = {
      {"XTIPO", "TIPO"},           {"XNUMERO", "NUMERO"},       {"XPROV_CLI", "CLIENTE"},
      {"XEMISION", "EMISION"},     {"XFECHA_TRA", "EMISION"},   {"XCTA_VENTA", "CTA_VENTA"},
      {"XBODEGA", "BODEGA"},       {"XDP_VENTA", "DP_VENTA"},   {"XCTA_CXC", "CTA_CXC"},
      {"XPAGO", "PAGO"},           {"XORDEN_PROD", "ORDEN_PROD"}, {"XRETEFAVOR", "RETEFAVOR"},
      {"XVENCE", "VENCE"},         {"XMOD_PRECIO", "MOD_PRECIO"}, {"XMODCLI", "MOD_PRECIO"},
  };
  for (const Pair& p : kPairs) {
    // A field the table lacks reads as nil, and that variable is left as it was rather than
    // cleared.
    const Value v = common::field_value(h, p.field);
    if (!v.is_nil()) set_var(p.var, v);
  }
  // The term is what lies between the date and the due date.
  const Value date = common::field_value(h, "EMISION"), due = common::field_value(h, "VENCE");
  // Dates are day numbers, so EMISION of the 1st and VENCE of the 31st of a month give 30, padded
  // to "  30". A missing or empty date on either side gives "   0".
  const long days = date.is_date() && due.is_date() && date.d() && due.d() ? due.d() - date.d() : 0;
  set_var("XTIPO_DOC", Value::str(xb::padl_text(std::to_string(days), 4)));
  set_var("VTIPO", common::field_value(h, "TIPO"));
  set_var("VNUMERO", common::field_value(h, "NUMERO"));
  set_var("MODIFICA", Value::logical(true));
  set_var("LMODIFDOCM", Value::logical(true));
  // The annulled flag comes from the stored header, so a change of an annulled note starts
  // annulled.
  set_var("LANULAFAC", Value::logical(common::field_flag(h, "ANUL")));
  set_var("MOBSERVAC", Value::str(common::field_text(h, "OBSERV1")));
  set_var("XNOM_PROV_CLI", Value::str(accounting::NOMDIGES(common::field_text(h, "CLIENTE"))));
  // TFACVEN runs last, after every X variable it may read has been set.
  xb::call_function("TFACVEN");
}

bool ZQENCALB(bool& leave) {
  leave = false;
  // A number is proposed on every pass, before the tables are reopened; MODIFICA false marks the
  // note as new until a change is chosen.
  propose_number(kDeliveryCounter);
  set_var("MODIFICA", Value::logical(false));
  // When the tables cannot be opened, the pass ends through leave_picker, which sets leave.
  if (!reopen_pending_delivery_tables()) return leave_picker(leave);
  (void)settle_pending_delivery_delete();
  // pick_pending gives a value when the pass ends at the list. It gives nothing when a row was
  // answered, and RESPU then holds the answer.
  if (const std::optional<bool> end = pick_pending("Remisiones en el Pendiente", leave)) return *end;
  dbf::WorkArea& h = *W().area_with_alias(kHeaders);
  const int respu = static_cast<int>(xb::get_var("RESPU").n());
  // Only 1 (change) and 2 (delete) act. Any other answer runs the pass again.
  if (respu != 1 && respu != 2) return true;
  if (respu == 2) {
    (void)delete_pending_delivery_note(common::field_text(h, "NUMERO"));
    // After a delete the pass runs again, so the list is shown without the deleted note.
    return true;
  }
  load_pending_delivery_header();
  // False ends the picker with the chosen note loaded as a change.
  return false;
}

void register_delivery_picker_functions() {
  xb::register_functions({
      {"ZQENCALB", picker_routine(ZQENCALB)},
  });
}

}  // namespace sales
