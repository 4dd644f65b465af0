/*
 * Decides whether a document number is free for its kind by searching the posted headers and,
 * unless MODIFICA is set, the pending ones. holds_document searches one area, going through the
 * index when the area is ordered on NUMERO and reading every record otherwise, and puts the area
 * back on the record it had. number_is_free tells the user which table holds the number, and
 * CHENUMCONF applies it to the dialog's XTIPO and XNUMERO.
 */
#include "sales/number_check.h"

#include "common/field_reads.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

// The area's order is on NUMERO alone: a seek finds the first record of
// the number and the others follow it.
bool ordered_by_number(dbf::WorkArea& w) {
  // Order 0 is the natural record order, which has no tag.
  const dbf::Tag* t = w.order() > 0 ? w.order_tag(w.order()) : nullptr;
  return t && xb::upper_text(xb::alltrim_text(t->info().key_expr)) == "NUMERO";
}

}  // namespace

bool holds_document(dbf::WorkArea& w, const std::string& kind, const std::string& number) {
  const uint32_t here = w.recno();
  // Padded to the stored widths so they compare equal to the field text, e.g. number "12" becomes
  // "12" plus six blanks.
  const std::string k = xb::padr_text(kind, 2), n = xb::padr_text(number, 8);
  bool found = false;
  if (ordered_by_number(w)) {
    // The walk stops at the first record with another number, since the index keeps equal numbers
    // together.
    if (w.seek(Value::str(n), false))
      for (; !w.eof() && common::field_text(w, "NUMERO") == n; w.skip(1))
        if (common::field_text(w, "TIPO") == k) {
          found = true;
          break;
        }
  } else {
    for (w.go_top(); !w.eof(); w.skip(1))
      if (common::field_text(w, "NUMERO") == n && common::field_text(w, "TIPO") == k) {
        found = true;
        break;
      }
  }
  // The area is put back whether or not the document was found.
  w.go_to(here);
  return found;
}

bool number_is_free(const std::string& kind, const std::string& number, const std::string& what) {
  dbf::WorkAreas& W = dbf::workareas();
  if (dbf::WorkArea* history = W.area_with_alias("TRAFAC"); history && holds_document(*history, kind, number)) {
    kit::msg_stop(what + " ya existe", "Atención.....");
    return false;
  }
  // While MODIFICA is set only the posted headers can refuse the number.
  if (!xb::var_flag("MODIFICA"))
    if (dbf::WorkArea* pending = W.area_with_alias("CABEZA"); pending && holds_document(*pending, kind, number)) {
      kit::msg_stop(what + " se encuentra en el Pendiente.\r\nPor favor verifique", "Atención.....");
      return false;
    }
  return true;
}

bool CHENUMCONF() {
  const bool order = xb::var_flag("PEDIDO");
  std::string kind = xb::var_text("XTIPO");
  // For an order the kind is lowercased before the search, so "FA" is looked up as "fa".
  if (order) kind = xb::lower_text(kind);
  return number_is_free(kind, xb::var_text("XNUMERO"), order ? "Pedido" : "Factura");
}

void register_number_check_functions() {
  xb::register_functions({
      {"CHENUMCONF", [](xb::Args&) { return Value::logical(CHENUMCONF()); }},
  });
}

}  // namespace sales
