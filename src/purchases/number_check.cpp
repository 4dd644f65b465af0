/*
 * Decides whether a purchase number is taken by seeking it in the history open as TRACMP and in
 * the pending headers open as CABEZA. holds_purchase looks for an order keyed on kind and number,
 * seeks the padded key and walks the matching rows past deleted ones. When the area has no such
 * order, it falls back to the sales check on NUMERO. open_purchase_history opens the history that
 * CHECKNUMCONT then reads. While either table is not open under its alias, its check is skipped.
 */
#include "purchases/number_check.h"

#include "common/company_table.h"
#include "common/field_reads.h"
#include "dbf/index_bag.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "sales/number_check.h"
#include "sales/work_files.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

std::string key_of(const dbf::WorkArea& w, int order) {
  const dbf::Tag* t = w.order_tag(order);
  // Compares the key expression as text, upper-cased and trimmed at its ends, so a key written
  // with blanks inside is not recognised.
  return t ? xb::upper_text(xb::alltrim_text(t->info().key_expr)) : std::string();
}

// The area's order on kind and number (either way round), 0 when none.
int kind_number_order(const dbf::WorkArea& w) {
  // Orders count from 1, and the first one keyed on kind and number wins.
  for (int o = 1; o <= w.order_count(); ++o) {
    const std::string k = key_of(w, o);
    if (k == "TIPO+NUMERO" || k == "NUMERO+TIPO") return o;
  }
  return 0;
}

bool is_orders() { return xb::var_flag("PEDIDO"); }

}  // namespace

bool holds_purchase(dbf::WorkArea& w, const std::string& kind, const std::string& number) {
  const int o = kind_number_order(w);
  if (o == 0) return sales::holds_document(w, kind, number);
  // The kind is padded to 2 and the number to 8. For example, kind "CC" and number "123" seek
  // "CC123     " on TIPO+NUMERO, or "123     CC" on NUMERO+TIPO.
  const std::string k = xb::padr_text(kind, 2), n = xb::padr_text(number, 8);
  const std::string key = key_of(w, o) == "TIPO+NUMERO" ? k + n : n + k;
  const uint32_t here = w.recno();
  const bool was_eof = w.eof();
  const int order = w.order();
  w.set_order(o);
  bool found = false;
  if (w.seek(Value::str(key), false))
    for (; !w.eof(); w.skip(1)) {
      // Rows come in key order, so the first row of another kind or number ends the run of equal
      // keys.
      if (common::field_text(w, "TIPO") != k || common::field_text(w, "NUMERO") != n) break;
      if (!w.deleted()) {
        found = true;
        break;
      }
    }
  w.set_order(order);
  // A caller left at end of file is put back past the last record, not on a row.
  if (was_eof) w.go_to(w.record_count() + 1);
  else w.go_to(here);
  return found;
}

bool open_purchase_history() {
  const bool orders = is_orders();
  const std::string period = xb::alltrim_text(xb::var_text("G_PERIODO"));
  sales::CommercialTable t;
  t.templ = orders ? "ZQpedcp.org" : "ZQtracmp.org";
  t.path = orders ? common::company_table("ZQPEDCP", "ZQPEDCP.DBF")
                  : common::company_table("ZQTRACMP", ("ZQTRACMP." + period).c_str());
  t.alias = "TRACMP";
  t.bags = {orders ? std::pair{common::company_table("ZQPECX1", "ZQPECX1.CDX"), std::string("NUMERO")}
                   : std::pair{common::company_table("ZQTRCPX1", ("ZQTRCPX1." + period).c_str()),
                               std::string("NUMERO+TIPO")}};
  t.routine = orders ? "ZQGES44" : "ZQGES41";
  return sales::open_commercial_table(t);
}

bool CHECKNUMCONT() {
  const bool orders = is_orders();
  std::string kind = xb::alltrim_text(xb::var_text("XTIPO"));
  // Order kinds are lower case and purchase kinds upper case, so the typed kind is folded to
  // match.
  kind = orders ? xb::lower_text(kind) : xb::upper_text(kind);
  const std::string number = xb::var_text("XNUMERO");
  const std::string what = orders ? "Pedido" : "Factura";
  dbf::WorkAreas& W = dbf::workareas();
  if (dbf::WorkArea* history = W.area_with_alias("TRACMP"); history && holds_purchase(*history, kind, number)) {
    kit::msg_stop(what + " ya existe", "Atención.....");
    return false;
  }
  // A changed document's own header is no other document.
  const bool own = xb::var_flag("MODIFICA") &&
                   xb::alltrim_text(xb::var_text("VTIPO")) == kind &&
                   xb::alltrim_text(xb::var_text("VNUMERO")) == xb::alltrim_text(number);
  if (!own)
    if (dbf::WorkArea* pending = W.area_with_alias("CABEZA"); pending && holds_purchase(*pending, kind, number)) {
      kit::msg_stop(what + " se encuentra en el Pendiente.\r\nPor favor verifique", "Atención.....");
      return false;
    }
  return true;
}

void register_number_check_routines() {
  xb::register_functions({{"CHECKNUMCONT", [](xb::Args&) { return Value::logical(CHECKNUMCONT()); }}});
}

}  // namespace purchases
