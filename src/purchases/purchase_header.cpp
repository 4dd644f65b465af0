/*
 * Fills and checks the purchase header held in memory variables. ZQ1ENCCM loads the M entry
 * variables, from the X variables of a changed purchase or from defaults for a new one. The checks
 * then run as the user leaves each field. The kind feeds XTIPO and the number check, while the
 * account and supplier lead to take_supplier. take_supplier fills empty defaults from the
 * directory record and ends in term_to_due_date, which derives the due date and stores the
 * warehouse through ACTOTRSCMP1. At the end, purchase_header_to_document copies the entry
 * variables into the X variables.
 */
#include "purchases/purchase_header.h"

#include <cstdlib>
#include <utility>

#include "accounting/account_validators.h"
#include "cards/commercial_validators.h"
#include "common/account_lookups.h"
#include "common/field_reads.h"
#include "common/f4_lookup.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "forms/radio_choice.h"
#include "kit/msgbox.h"
#include "purchases/number_check.h"
#include "purchases/supplier_defaults.h"
#include "sales/header_checks.h"
#include "sales/header_vars.h"
#include "sales/work_files.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;
using xb::var_text;

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
std::string trimmed(const char* name) { return xb::alltrim_text(var_text(name)); }
std::string kind() { return trimmed("XTIPO"); }
bool modifying() { return xb::var_flag("MODIFICA"); }

void set_text(const char* name, const std::string& text, size_t width) {
  sales::set_text_keeping_width(name, text, width);
}
using sales::date_var;
using sales::on_party;

// G_FECHA may be a date or text; when it is missing, empty or of another type, the date falls back
// to today.
Value working_date() {
  const Value g = xb::get_var("G_FECHA");
  if (g.is_date()) return g;
  if (g.is_str() && !xb::alltrim_text(g.s()).empty()) return Value::date(xb::text_to_day(g.s()));
  return Value::date(xb::today());
}

// The first supplier card group's account, proposed for a new purchase.
std::string first_supplier_account() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return {};
  dbf::AreaSelect here(W(), m->number());
  const uint32_t was = m->recno();
  const int order = m->order();
  // The lookup uses order 1 and the key "P", and it counts only when the record found has APLICA
  // "P"; the order and the record are restored afterwards.
  m->set_order(1);
  std::string account;
  if (m->seek(Value::str("P"), true) && !m->eof() && common::field_text(*m, "APLICA") == "P")
    account = common::CODCXC();
  m->set_order(order);
  m->go_to(was);
  return account;
}

// Runs INIC_VAR with the alias selected and _ME cleared; an alias that is not open is skipped.
void image_of(const char* alias) {
  if (dbf::WorkArea* a = W().area_with_alias(alias)) {
    dbf::AreaSelect here(W(), a->number());
    set_var("_ME", Value());
    common::INIC_VAR();
  }
}

}  // namespace

std::vector<std::string> purchase_kind_items(bool orders) {
  if (orders) return {"cc Crédito", "ce Efectivo", "cd Devolución"};
  return {"CC Crédito", "CE Efectivo", "CD Devolución"};
}

bool is_cash_purchase(const std::string& k) { return xb::upper_text(xb::alltrim_text(k)) == "CE"; }

bool is_purchase_return(const std::string& k) { return xb::upper_text(xb::alltrim_text(k)) == "CD"; }

void ZQ1ENCCM() {
  // The number the picker proposed is not the header image's.
  const Value proposed = xb::get_var("MNUMERO");
  image_of("DIREC");
  image_of(sales::kPendingHeadersAlias);
  // The images can overwrite MNUMERO, so the proposed number is put back, but only when the picker
  // left text there.
  set_var("_ME", Value());
  if (proposed.is_str()) set_var("MNUMERO", proposed);
  const bool orders = xb::var_flag("PEDIDO");
  if (modifying()) {
    const std::string k = kind();
    std::string text = k;
    // Example: a changed purchase of kind "CE" shows "CE Efectivo"; a kind not in the list shows
    // as its bare letters.
    for (const std::string& item : purchase_kind_items(orders))
      if (item.substr(0, 2) == k) text = item;
    set_var("MTIPO", Value::str(text));
    const Value saved = xb::get_var("XEMISION");
    // A saved emission that is not a date falls back to the working date.
    set_var("MEMISION", saved.is_date() ? saved : working_date());
    set_text("MCTA_CXP", var_text("XCTA_CXP"), 15);
    set_text("MTIPO_DOC", var_text("XTIPO_DOC"), 2);
    set_text("MNUM_DOC", var_text("XNUM_DOC"), 10);
    set_text("MCTA_COMPRA", var_text("XCTA_COMPRA"), 15);
    set_text("MDP_COMPRA", var_text("XDP_COMPRA"), 5);
    set_text("MBODEGA", var_text("XBODEGA"), 2);
    set_var("MVENCE", date_var("XVENCE"));
  } else {
    // A new purchase shows the first kind, and XTIPO takes its two letters, in lower case for
    // orders.
    set_var("MTIPO", Value::str(purchase_kind_items(orders)[0]));
    set_var("XTIPO", Value::str(orders ? "cc" : "CC"));
    set_var("MEMISION", working_date());
    set_text("MCTA_CXP", first_supplier_account(), 15);
    set_text("MTIPO_DOC", "", 2);
    set_text("MNUM_DOC", "", 10);
    set_text("MCTA_COMPRA", "", 15);
    set_text("MDP_COMPRA", "", 5);
    set_text("MBODEGA", "", 2);
    // The due date stays empty (day 0) until the terms derive it.
    set_var("MVENCE", Value::date(0));
  }
  set_var("XNOM_PROV_CLI", Value::str(modifying() ? accounting::NOMDIGES(var_text("XPROV_CLI")) : ""));
  set_var("XNOM_DPTO", Value::str(""));
  // The tax id starts as 15 blanks and is read from the directory only for a changed purchase.
  set_var("XDIREC4", Value::str(std::string(15, ' ')));
  if (modifying()) on_party(var_text("XPROV_CLI"), [](dbf::WorkArea& d) {
      set_text("XDIREC4", common::field_text(d, "DIREC4"), 15);
    });
}

bool check_purchase_kind() {
  // Only the first two letters of the combo text are the kind; an empty field fails.
  const std::string k = xb::alltrim_text(var_text("MTIPO")).substr(0, 2);
  if (k.empty()) return false;
  set_var("XTIPO", Value::str(k));
  if (CHECKNUMCONT()) return true;
  const Value proposed = xb::get_var("MNUMERO");
  // When the number is not free, the number the picker proposed (if any) goes back into XNUMERO,
  // and false returns the focus to the number.
  if (proposed.is_str() && !xb::alltrim_text(proposed.s()).empty()) set_var("XNUMERO", proposed);
  return false;
}

bool check_payable_account() { return sales::check_party_account("MCTA_CXP", "PAG", [] { return take_supplier(); }); }

bool check_supplier() {
  // An empty supplier opens lookup G3; if it is still empty afterwards, the check fails.
  if (trimmed("XPROV_CLI").empty()) common::ZQCONTRA("G3", "XPROV_CLI");
  if (trimmed("XPROV_CLI").empty()) return false;
  if (common::BUSNOMDI(var_text("XPROV_CLI")) == common::kPartyNotFound) {
    kit::msg_stop("El proveedor " + trimmed("XPROV_CLI") + " no está registrado en el directorio.", "Atención.....");
    return false;
  }
  return take_supplier();
}

bool take_supplier() {
  // The card must exist for the account and the supplier before any default is taken.
  if (!cards::CHECK_CXC(var_text("MCTA_CXP"), var_text("XPROV_CLI"))) return false;
  const std::string key = var_text("XPROV_CLI");
  set_var("XNOM_PROV_CLI", Value::str(accounting::NOMDIGES(key)));
  const bool is_new = !modifying();
  const bool cash = is_cash_purchase(kind());
  on_party(key, [&](dbf::WorkArea& d) {
    // Each default fills only a field that is still empty, so what was typed stays; the warehouse
    // takes the first two characters of AUTORIZA.
    if (trimmed("MBODEGA").empty()) set_text("MBODEGA", common::field_text(d, "AUTORIZA").substr(0, 2), 2);
    if (trimmed("MDP_COMPRA").empty()) set_text("MDP_COMPRA", common::field_text(d, "VEND_COMP"), 5);
    if (trimmed("MCTA_COMPRA").empty()) set_text("MCTA_COMPRA", common::field_text(d, "CTA_VENCOM"), 15);
    // A saved purchase keeps the term it was saved with.
    if (is_new || trimmed("MTIPO_DOC").empty()) {
      const std::string days = common::field_trimmed(d, "NRO_DIAS");
      // Example: an empty NRO_DIAS gives "30" and "45" gives "45"; a cash purchase gets an empty
      // term, since its field later holds CH or SC.
      set_text("MTIPO_DOC", cash ? "" : days.empty() ? "30" : days, 2);
    }
    set_text("XDIREC4", common::field_text(d, "DIREC4"), 15);
  });
  // A cash purchase has no due date to derive, so it succeeds here.
  return cash || term_to_due_date();
}

bool check_payment_kind() {
  if (is_cash_purchase(kind())) {
    // A term already CH or SC is kept. Otherwise the choice runs, and a cancelled choice empties
    // the field and fails the check.
    std::string term = xb::upper_text(trimmed("MTIPO_DOC"));
    if (term != "CH" && term != "SC") {
      common::RadioChoice c;
      c.items = {"CH Cheque", "SC Salida de caja"};
      c.title = "Forma de pago";
      const int chosen = common::choose_item(c, false);
      term = chosen == 1 ? "CH" : chosen == 2 ? "SC" : "";
      set_text("MTIPO_DOC", term, 2);
    }
    return term == "CH" || term == "SC";
  }
  return term_to_due_date();
}

bool term_to_due_date() {
  if (is_cash_purchase(kind())) return true;
  const Value date = date_var("XEMISION");
  // Example: a purchase issued on day N with MTIPO_DOC "30" is due on day N+30; a term that is not
  // numeric counts as 0 days, through atoi. Without a date the due date is left as it was.
  if (date.d() != 0) {
    const Value due = Value::date(date.d() + std::atoi(trimmed("MTIPO_DOC").c_str()));
    set_var("XVENCE", due);
    set_var("MVENCE", due);
    set_text("MNUM_DOC", xb::day_to_text(due.d()), 10);
  }
  // The warehouse reaches XBODEGA before ACTOTRSCMP1, whose result is this check's result.
  set_var("XBODEGA", Value::str(var_text("MBODEGA")));
  return ACTOTRSCMP1();
}

void purchase_header_to_document() {
  static const std::pair<const char*, const char*> kFields[] = {
      {"MCTA_CXP", "XCTA_CXP"},       {"MBODEGA", "XBODEGA"},         {"MTIPO_DOC", "XTIPO_DOC"},
      {"MNUM_DOC", "XNUM_DOC"},       {"MCTA_COMPRA", "XCTA_COMPRA"}, {"MDP_COMPRA", "XDP_COMPRA"}};
  for (const auto& [entry, document] : kFields) {
    const Value v = xb::get_var(entry);
    // A NIL entry variable leaves the document's variable as it was.
    if (!v.is_nil()) set_var(document, v);
  }
}

void register_purchase_header_functions() {
  xb::register_functions({{"ZQ1ENCCM", [](xb::Args&) { ZQ1ENCCM(); return Value(); }}});
}

}  // namespace purchases
