/*
 * Handles the purchase line being typed. TVALCMP looks the item up in the item master and proposes
 * its description, VAT class and last cost. TVALCANCMP checks the quantity against serial numbers
 * and the remaining order, then derives the line cost. GRABAITEMCMP writes the line into the work
 * table, asks for serial numbers, runs the ZQGES41 script and clears the line with ENCERAVARCMP.
 * All of them share the line's memory variables (XNO_PARTE, XCANTIDAD, XCOSTO, MIVA and others),
 * each reading what the one before set; KEYS_COMPRAS serves the field lookups.
 */
#include "purchases/purchase_lines.h"

#include <cmath>

#include "cards/commercial_validators.h"
#include "common/container_members.h"
#include "common/f4_lookup.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/balance_record.h"
#include "inventory/borrowed_area.h"
#include "inventory/item_tables.h"
#include "inventory/line_checks.h"
#include "inventory/stock_pending.h"
#include "kit/msgbox.h"
#include "purchases/purchase_header.h"
#include "purchases/serial_dialog.h"
#include "purchases/serial_numbers.h"
#include "runner/script_runner.h"
#include "sales/document_totals.h"
#include "sales/function_keys.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kNotInMaster = "Artículo no registrado.";

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
void set_text(const char* name, const std::string& text) { set_var(name, Value::str(text)); }
void set_number(const char* name, double v, int width, int dec) { set_var(name, Value::num(v, width, dec)); }
std::string trimmed(const char* name) { return xb::alltrim_text(xb::var_text(name)); }
std::string kind() { return xb::upper_text(trimmed("XTIPO")); }
bool orders() { return xb::var_flag("PEDIDO"); }

// Uses STR with the given width and two decimals, giving empty text when STR returns no string.
std::string str2(double n, int width) {
  const Value v = xb::call_function("STR", {Value::num(n), Value::integer(width), Value::integer(2)});
  return v.is_str() ? v.s() : std::string();
}

// The line being changed fills an order: its item is that order line's,
// whether the purchase was saved with it (marked) or F7 just took it (it
// names the order and keeps the quantity the order had open).
bool changing_order_line() {
  if (xb::var_number("MENUH") != 2) return false;
  // MENUH 2 marks a line being changed; XPEDIDO below kNoOrder with an order reference means F7
  // took an order's line.
  return xb::var_flag("XMARCA") || (xb::var_number("XPEDIDO") < sales::kNoOrder && !trimmed("XORDEN_PROD").empty());
}

// The result of put_field is dropped, so a field that fails to write does not stop the line.
void put(dbf::WorkArea& b, const char* field, const Value& v) { (void)common::put_field(b, field, v); }

// The work-table line of a purchase, by field name.
void put_line_fields(dbf::WorkArea& b, bool appended, double quantity, double cost, const sales::EntryStamp& stamp) {
  put(b, "PROV_CLI", xb::get_var("XPROV_CLI"));
  put(b, "NO_PARTE", Value::str(xb::var_text("XNO_PARTE")));
  put(b, "TIPO", xb::get_var("XTIPO"));
  put(b, "NUMERO", xb::get_var("XNUMERO"));
  put(b, "FECHA_TRA", xb::get_var("XEMISION"));
  // NPEDIDO is cleared only on an appended line, so a changed line keeps its order number.
  if (appended) put(b, "NPEDIDO", Value::str(""));
  put(b, "ORDEN_PROD", Value::str(xb::var_text("XORDEN_PROD")));
  // A purchase line stores no discount, sale price or packages; these are zeroed.
  put(b, "DESC", Value::num(0));
  put(b, "CANTIDAD", Value::num(quantity));
  put(b, "COSTO_TOT", Value::num(cost));
  put(b, "PRECI_TOT", Value::num(0));
  put(b, "BULTOS", Value::num(0));
  put(b, "MARCA", Value::logical(xb::var_flag("XMARCA")));
  // The VAT class is stored in upper case, while TVALCMP sets MIVA in lower case from the master.
  put(b, "IVA", Value::str(xb::upper_text(trimmed("MIVA"))));
  put(b, "CONSUMO", Value::num(xb::var_number("XCONSUMO")));
  put(b, "CANT_PEDID", Value::num(xb::var_number("XPEDIDO")));
  put(b, "FECHA", Value::str(stamp.date));
  put(b, "HORA", Value::str(stamp.time));
  put(b, "BODEGA", xb::get_var("MBODEGA"));
  put(b, "GRUPFAM", Value::str(xb::var_text("MGRUPFAM")));
  // Only for the special customer does EMBAL take CPRSVTA.
  if (common::special_customer_is("VERONDAL.DLL")) put(b, "EMBAL", xb::get_var("CPRSVTA"));
}

// The script run after every saved line, read afresh each time: a user may
// change it while the dialog is open.
void run_line_script() {
  // Forgetting the cached script before and after the run means each run reads the script as it
  // stands.
  runner::forget_cached_script("ZQGES41");
  runner::EJECUTAR("ZQGES41");
  runner::forget_cached_script("ZQGES41");
}

}  // namespace

void ENCERAVARCMP() {
  // Besides the shared line variables, the order reference and the line cost are blanked at their
  // widths.
  sales::ENCERAVARFAC();
  set_text("XORDEN_PROD", std::string(8, ' '));
  set_number("XCOSTO_TOT", 0, 17, 2);
}

bool TVALCMP() {
  if (changing_order_line()) {
    // The field is left as the line had it.
    if (dbf::WorkArea* b = sales::work_lines(); b && sales::on_live_line(*b))
      set_text("XNO_PARTE", xb::padr_text(common::field_text(*b, "NO_PARTE"), 40));
    return true;
  }
  // An empty item fails the check.
  const std::string typed = trimmed("XNO_PARTE");
  if (typed.empty()) return false;
  inventory::BorrowedArea master("DFAINV", inventory::item_master_path(), inventory::open_item_master);
  // The lookup uses the typed text cut to the item code width. When that fails, SEEKCDBRR may give
  // another code, which goes into XNO_PARTE (padded to 40) only if it finds a record.
  uint32_t record = master ? inventory::find_item(typed.substr(0, inventory::kItemCodeWidth)) : 0;
  if (!record && master) {
    const std::string code = inventory::SEEKCDBRR(typed);
    if (code != typed) {
      record = inventory::find_item(code);
      if (record) set_text("XNO_PARTE", xb::padr_text(code, 40));
    }
  }
  // An unknown item is refused in orders; in a purchase it is taken as not in inventory, with
  // quantity 1 and no family.
  if (!record) {
    if (orders()) {
      kit::msg_stop(kOnlyRegisteredItems, kTitle);
      return false;
    }
    set_var("NO_IN_INV", Value::logical(true));
    set_text("XDESCRIP", kNotInMaster);
    set_text("MGRUPFAM", "");
    set_number("XCANTIDAD", 1, 14, 2);
    return true;
  }
  dbf::WorkArea& m = master.area();
  // The master's record pointer is put back after the reads.
  const uint32_t was = m.recno();
  m.go_to(record);
  // The VAT class goes into both XIVA_ART and MIVA in lower case.
  const std::string vat = xb::lower_text(common::field_text(m, "IVA"));
  set_var("NO_IN_INV", Value::logical(false));
  set_text("XDESCRIP", common::field_text(m, "NOMBRE"));
  set_text("XUNIDAD", common::field_text(m, "UNIDAD"));
  set_text("MGRUPFAM", common::field_text(m, "GRUPFAM"));
  set_text("XIVA_ART", vat);
  set_text("MIVA", vat);
  set_number("XCONSUMO", sales::line_number(m, "CONSUMO"), 12, 2);
  m.go_to(was);
  // The last cost paid is the one proposed; a line being changed keeps its
  // own.
  if (xb::var_number("MENUH") != 2) {
    inventory::BorrowedArea balances("DAAINV", inventory::balances_path(), inventory::open_item_balances);
    double last_cost = 0;
    // The balance is read at the item's record number in the master; a number past the end of the
    // balances proposes a cost of 0.
    if (balances && record <= balances.area().record_count()) {
      balances.area().go_to(record);
      last_cost = inventory::read_balance(balances.area()).ult_costo;
    }
    set_number("XCOSTO", last_cost, 17, 4);
  }
  return true;
}

bool TVALCANCMP() {
  double quantity = xb::var_number("XCANTIDAD");
  // The special customer's presentation rule counts the quantity in
  // presentations.
  if (common::special_customer_is("VERONDAL.DLL") && xb::function_exists("PonePresent")) {
    const Value r = xb::call_function("PonePresent");
    if (r.is_num() && r.n() == 1) {
      const double per = xb::var_number("XQXPRS");
      // Example: 3 presentations of 12 give 36; a per-presentation count of zero leaves the
      // quantity as typed.
      quantity *= per == 0 ? 1 : per;
      set_number("XCANTIDAD", quantity, 14, 2);
    }
  }
  if (quantity == 0) return false;
  // Only in a purchase: for a serial-numbered item a fraction of 0.005 or more, such as 2.5, is
  // refused, while 2.004 passes.
  if (!orders() && std::fabs(quantity - std::round(quantity)) >= 0.005 && item_needs_serials(trimmed("XNO_PARTE"))) {
    kit::msg_stop("Un artículo con números de serie se registra en unidades enteras.", kTitle);
    return false;
  }
  const double remaining = xb::var_number("XPEDIDO");
  // The absolute quantity is compared, so a negative quantity is held to the same remaining
  // amount.
  if (std::fabs(quantity) > remaining) {
    kit::msg_stop("La cantidad sobrepasa el pedido remanente (" + xb::alltrim_text(str2(remaining, 8)) +
                      ") de este artículo",
                  kTitle);
    return false;
  }
  // A return stores its quantity as negative whatever sign was typed, which makes its cost
  // negative too.
  if (is_purchase_return(kind())) {
    quantity = -std::fabs(quantity);
    set_number("XCANTIDAD", quantity, 14, 2);
  }
  // The cost is rounded with round_money; GRABAITEMCMP rounds it the same way again before the
  // write.
  set_number("XCOSTO_TOT", sales::round_money(quantity * xb::var_number("XCOSTO")), 17, 2);
  return true;
}

bool GRABAITEMCMP(uint32_t editing) {
  const double quantity = xb::var_number("XCANTIDAD");
  // The line's amount is rounded as every amount of the purchase is.
  const double cost = sales::round_money(quantity * xb::var_number("XCOSTO"));
  // A cost that is not finite or exceeds kMaxLineAmount is refused before anything is written.
  if (!std::isfinite(cost) || std::fabs(cost) > sales::kMaxLineAmount) {
    kit::msg_stop("Total del renglón excede límite.", kTitle);
    return false;
  }
  set_number("XCOSTO_TOT", cost, 17, 2);
  const std::string vat_class = xb::upper_text(trimmed("MIVA"));
  // On false, nothing after the write runs and the line variables keep what was typed.
  if (!sales::save_work_line(
          editing, sales::line_figures(cost, vat_class), {},
          [&](dbf::WorkArea& w, bool appended, const sales::EntryStamp& stamp) {
            put_line_fields(w, appended, quantity, cost, stamp);
          },
          "GRABAITEMCMP"))
    return false;
  // A serial-numbered item's units are told one by one; given up, the
  // line stays and the finish asks for them.
  if (dbf::WorkArea* b = sales::work_lines()) (void)capture_line_serials(b->recno());
  // The script and the clearing come after the write, so the next line starts empty.
  run_line_script();
  ENCERAVARCMP();
  return true;
}

uint32_t MODIITEMCMP() { return sales::MODIITEMFAC(); }

void KEYS_COMPRAS(const std::string& read_var) {
  const std::string var = xb::upper_text(read_var);
  // The date, kind and payment fields have no lookup.
  if (var == "MEMISION" || var == "MTIPO" || var == "MTIPO_DOC" || var == "MNUM_DOC") return;
  if (var == "MCTA_CXP" || var == "XPROV_CLI") {
    // The account and the supplier share one lookup of the "PAG" cards; a cancelled lookup changes
    // nothing. Otherwise both fields are filled, padded to 15 and 5, and take_supplier applies the
    // defaults, with its result dropped.
    if (!cards::F4CODGES("PAG")) return;
    set_text("MCTA_CXP", xb::padr_text(trimmed("MCODIGO"), 15));
    set_text("XPROV_CLI", xb::padr_text(trimmed("MCTA_DIR"), 5));
    (void)take_supplier();
    return;
  }
  // Any other field gets the general lookup for its variable.
  common::ZQCONTRA("", var);
}

void LISTTECLCMP() {
  const sales::DocumentOption option = sales::running_option();
  // Outside a purchase or a purchase order no key list is shown.
  if (option != sales::DocumentOption::Purchase && option != sales::DocumentOption::PurchaseOrder) return;
  sales::LISTTECLFAC();
}

void register_purchase_line_functions() {
  xb::register_functions({
      {"ENCERAVARCMP", [](xb::Args&) { ENCERAVARCMP(); return Value(); }},
      {"TVALCMP", [](xb::Args&) { return Value::logical(TVALCMP()); }},
      {"TVALCANCMP", [](xb::Args&) { return Value::logical(TVALCANCMP()); }},
      {"GRABAITEMCMP", [](xb::Args&) { return Value::logical(GRABAITEMCMP()); }},
      {"MODIITEMCMP", [](xb::Args&) { return Value::logical(MODIITEMCMP() != 0); }},
      {"KEYS_COMPRAS", [](xb::Args& a) {
         // The variable being read is the third argument; without a string there, an empty name
         // reaches the general lookup.
         KEYS_COMPRAS(a.size() > 2 && a[2].is_str() ? a[2].s() : std::string());
         return Value();
       }},
      {"LISTTECLCMP", [](xb::Args&) { LISTTECLCMP(); return Value(); }},
  });
}

}  // namespace purchases
