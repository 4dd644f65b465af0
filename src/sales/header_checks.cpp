/*
 * Checks and fills the header of a sales document as the user moves through its entry fields. The
 * M variables hold what the dialog edits and the X variables hold the document header. Each check
 * copies its accepted value across, while header_to_document copies the remaining fields in one
 * pass. ZQ1ENCFAC prepares the entry variables, either from the document being changed (MODIFICA
 * set) or with new-document defaults. take_customer loads the customer's directory record into the
 * entry fields, and ACTOTRSFAC1 writes the edited data back under a record lock. TFACVEN loads the
 * salesperson's commission rates into COMI_0 to COMI_6.
 */
#include "sales/header_checks.h"

#include <cstdlib>
#include <utility>

#include "accounting/account_validators.h"
#include "cards/card_add.h"
#include "cards/commercial_validators.h"
#include "cards/commission_table.h"
#include "cards/department_add.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/f4_lookup.h"
#include "common/field_reads.h"
#include "common/record_image.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "forms/radio_choice.h"
#include "kit/msgbox.h"
#include "runner/keyed_store.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "sales/function_keys.h"
#include "sales/header_vars.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;
using xb::var_text;

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
std::string trimmed(const char* name) { return xb::alltrim_text(var_text(name)); }
std::string kind() { return trimmed("XTIPO"); }

bool modifying() { return xb::var_flag("MODIFICA"); }

void set_text(const char* name, const std::string& text, size_t width) {
  set_text_keeping_width(name, text, width);
}

// Runs the F4 lookup of a group for a variable (the lookup dispatcher).
void lookup(const char* group, const char* var) {
  common::ZQCONTRA(group, var);
}

struct Balance {
  double saldo = 0;
};

// The customer's receivable balance record (XAPU_DAA after CHECK_CXC).
Balance customer_balance() {
  Balance b;
  // XAPU_DAA is a record number in the customer balance file; a value below 1 means there is none,
  // and the balance stays 0.
  const long record = static_cast<long>(xb::var_number("XAPU_DAA"));
  if (record < 1) return b;
  common::OpenedTable balances(cards::card_balances_file('C'), "DaaCli");
  if (!balances.ok()) return b;
  dbf::WorkArea& t = balances.area();
  // A record number past the end of the file also gives 0 instead of positioning the table.
  if (record > static_cast<long>(t.record_count())) return b;
  t.go_to(static_cast<uint32_t>(record));
  const Value saldo = common::field_value(t, "SALDO");
  // A SALDO that is not numeric counts as 0.
  b.saldo = saldo.is_num() ? saldo.n() : 0;
  return b;
}

// The due date of a term in days from the document date, and its text in
// the payment document field (a cash sale has neither).
void due_date_from_term() {
  if (is_cash_sale(kind())) return;
  const Value date = date_var("XEMISION");
  // An empty document date leaves the due date as it was.
  if (date.d() == 0) return;
  // The term is a day count held as text. With a document day d, a term of "30" gives d+30; a
  // non-numeric term gives 0, so the due date equals the document date.
  const int days = std::atoi(trimmed("MTIPO_DOC").c_str());
  const Value due = Value::date(date.d() + days);
  set_var("XVENCE", due);
  set_var("MVENCE", due);
  // For a credit document, the payment-document field shows the due date as 10 characters of text.
  set_text("MNUM_DOC", xb::day_to_text(due.d()), 10);
}

// The first customer card group's account, proposed for a new document.
std::string first_customer_account() {
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m) return {};
  dbf::AreaSelect here(W(), m->number());
  const uint32_t was = m->recno();
  const int order = m->order();
  m->set_order(1);
  std::string account;
  // Only the first card found by seeking "C" in order 1 is used, and only if its APLICA really is
  // C; otherwise the account stays empty.
  if (m->seek(Value::str("C"), true) && !m->eof() && common::field_text(*m, "APLICA") == "C")
    account = common::CODCXC();
  // Order and record are restored so the caller's position on MAESTRO is unchanged.
  m->set_order(order);
  m->go_to(was);
  return account;
}

// G_FECHA may hold a date or date text; any other value falls back to today.
Value working_date() {
  const Value g = xb::get_var("G_FECHA");
  if (g.is_date()) return g;
  if (g.is_str()) return Value::date(xb::text_to_day(g.s()));
  return Value::date(xb::today());
}

// A header variable of the pending document (the picker loaded the X
// variables), or `fallback` when the picker left none.
Value from_document(const char* x_name, const Value& fallback) {
  const Value v = xb::get_var(x_name);
  return v.is_nil() ? fallback : v;
}

}  // namespace

// The kind is the first two characters of the combo text: "FE Efectivo" gives "FE", and empty text
// gives "".
std::string kind_of(const std::string& combo_text) { return xb::alltrim_text(combo_text).substr(0, 2); }

std::vector<std::string> kind_items(bool orders) {
  std::vector<std::string> items = {"FC Crédito", "FE Efectivo", "FD Devolución",
                                    "FL Financiado", "FH Cheque", "FT Tarjeta"};
  // Orders use the same kinds with a lowercase code, e.g. "fc Crédito"; this is how kind_text
  // tells the two lists apart.
  if (orders)
    for (std::string& i : items) i = xb::lower_text(i.substr(0, 2)) + i.substr(2);
  return items;
}

std::string kind_text(const std::string& k) {
  const std::string code = xb::alltrim_text(k);
  // The case of the first character picks the list: "fe" matches "fe Efectivo" among the order
  // kinds. An unknown code comes back unchanged.
  for (const std::string& i : kind_items(!code.empty() && xb::cp1252_is_lower(code[0])))
    if (i.substr(0, 2) == code) return i;
  return code;
}


// The comparison ignores case, so an order's "fe" also counts as a cash sale.
bool is_cash_sale(const std::string& k) { return xb::upper_text(xb::alltrim_text(k)) == "FE"; }

bool number_is_new_by_name() {
  // The number check is called by name; any result other than a logical true counts as a number
  // that is not new.
  const Value fresh = xb::call_function("CHENUMCONF");
  return fresh.is_logical() && fresh.l();
}

KindCheck check_kind(const std::function<bool()>& number_is_new) {
  // An empty kind returns before XTIPO is touched.
  const std::string k = kind_of(var_text("MTIPO"));
  if (k.empty()) return KindCheck::Empty;
  set_var("XTIPO", Value::str(k));
  // XTIPO is already set when a taken number is reported.
  if (!number_is_new()) return KindCheck::NumberTaken;
  // A return keeps the number typed; any other kind is numbered by its
  // counter at the save, and shows the number proposed meanwhile.
  if (!is_return_kind(k) && !modifying()) {
    const Value proposed = xb::get_var("MNUMERO");
    // A blank proposal leaves XNUMERO as it was.
    if (proposed.is_str() && !xb::alltrim_text(proposed.s()).empty()) set_var("XNUMERO", proposed);
  }
  return KindCheck::Ok;
}

bool check_date() {
  const Value date = date_var("MEMISION");
  // An empty date, or one that RET_DOS rejects, leaves XEMISION unchanged.
  if (date.d() == 0 || !common::RET_DOS(date)) return false;
  set_var("XEMISION", date);
  if (date_var("XVENCE").d() == 0) {
    // When _MAS30 holds a block, it computes the due date from the document date; otherwise the
    // due date is the document date plus 30 days. This runs only while XVENCE is empty, so a due
    // date already set survives a date change.
    const Value block = xb::get_var("_MAS30");
    xb::Args args{date};
    set_var("XVENCE", block.is_block() ? block.b()->call(args) : Value::date(date.d() + 30));
  }
  // A cash sale falls due on its own document date.
  set_var("MVENCE", is_cash_sale(kind()) ? date : date_var("XVENCE"));
  return true;
}

bool check_party_account(const char* account_var, const char* area, const std::function<bool()>& take_party) {
  if (!accounting::VALIDCODCONT(var_text(account_var))) return false;
  // An empty account, or one that names no card group, is chosen with its
  // party from the picker of third parties by account.
  if (!accounting::is_account_card(var_text(account_var)) && cards::F4CODGES(area)) {
    // The picker's account and party key replace what was typed, trimmed and padded to 15 and 5.
    set_text(account_var, trimmed("MCODIGO"), 15);
    set_text("XPROV_CLI", trimmed("MCTA_DIR"), 5);
  }
  // An empty account is accepted for cash kinds without the account check.
  if (trimmed(account_var).empty() && cards::is_cash_kind(kind())) return true;
  if (!accounting::CHECK_CONT(var_text(account_var))) return false;
  // Without a party, the account check alone decides, and take_party is not run.
  if (trimmed("XPROV_CLI").empty()) return true;
  return take_party();
}

bool check_receivable_account() { return check_party_account("MCTA_CXC", "COB", [] { return take_customer(); }); }

bool check_customer() {
  // An empty customer opens the G3 lookup first; if it is still empty afterwards, the check fails.
  if (trimmed("XPROV_CLI").empty()) lookup("G3", "XPROV_CLI");
  if (trimmed("XPROV_CLI").empty()) return false;
  // A key that BUSNOMDI reports as kPartyNotFound stops the entry with a message.
  if (common::BUSNOMDI(var_text("XPROV_CLI")) == common::kPartyNotFound) {
    kit::msg_stop("El cliente " + trimmed("XPROV_CLI") + " no está registrado en el directorio.", "Atención.....");
    return false;
  }
  return take_customer();
}

bool take_customer() {
  // CHECK_CXC must accept the account–customer pair before anything is loaded from the directory.
  if (!cards::CHECK_CXC(var_text("MCTA_CXC"), var_text("XPROV_CLI"))) return false;
  const std::string key = var_text("XPROV_CLI");
  set_var("XNOM_PROV_CLI", Value::str(accounting::NOMDIGES(key)));
  // A new document takes its discount and term from the card. A changed document keeps its own,
  // except that a blank term is refilled.
  const bool is_new = !modifying();
  const bool cash = is_cash_sale(kind());
  on_party(key, [&](dbf::WorkArea& d) {
    const std::string authorised = common::field_text(d, "AUTORIZA");
    // The warehouse comes from the first two characters of AUTORIZA, but only when none was
    // entered; MAUTORIZA keeps the whole field.
    if (trimmed("MBODEGA").empty()) set_text("MBODEGA", authorised.substr(0, 2), 2);
    set_text("MVEND_COMP", common::field_text(d, "VEND_COMP"), 5);
    set_text("MCOBR_PAGA", common::field_text(d, "COBR_PAGA"), 5);
    set_text("MAUTORIZA", authorised, 10);
    set_text("MZONA", common::field_text(d, "ZONA"), 3);
    set_var("MAUTORETE", Value::logical(common::field_flag(d, "AUTORETE")));
    const Value discount = common::field_value(d, "DESCUENTO");
    if (is_new) set_var("XDESCUENTO", Value::num(discount.is_num() ? discount.n() : 0, 6, 2));
    if (trimmed("MCTA_VENTA").empty()) set_text("MCTA_VENTA", common::field_text(d, "CTA_VENCOM"), 15);
    // The card's sales account and salesperson fill only empty fields, so a choice already made
    // stands.
    if (trimmed("MDP_VENTA").empty()) set_text("MDP_VENTA", common::field_text(d, "VEND_COMP"), 5);
    // A saved document keeps the term it was saved with.
    if (is_new || trimmed("MTIPO_DOC").empty()) {
      const std::string days = common::field_trimmed(d, "NRO_DIAS");
      // A cash sale gets an empty term; a credit sale takes NRO_DIAS, or 30 when the card has
      // none.
      set_text("MTIPO_DOC", cash ? "" : days.empty() ? "30" : days, 2);
    }
    set_text("XDIREC4", common::field_text(d, "DIREC4"), 15);
  });
  if (is_new) {
    const std::string level = xb::alltrim_text(xb::upper_text(var_text("XMODCLI")));
    // The price level is the first letter of the trimmed, upper-cased XMODCLI, so "b " becomes
    // "B", and a blank gives A. The level is then written back to XMODCLI.
    set_text("MMOD_PRECIO", level.empty() ? "A" : level.substr(0, 1), 1);
    set_var("XMODCLI", Value::str(var_text("MMOD_PRECIO")));
  }
  // XSALDO_CLI is refreshed for every accepted customer; it is 0 when no balance record is found.
  set_var("XSALDO_CLI", Value::num(customer_balance().saldo, 17, 2));
  // The due date is recomputed last, from the term that was just loaded.
  due_date_from_term();
  return true;
}

bool check_term() {
  if (is_cash_sale(kind())) {
    std::string term = xb::upper_text(trimmed("MTIPO_DOC"));
    // A cash sale needs a way of payment, EC or DP; any other value asks for one through a radio
    // choice.
    if (term != "EC" && term != "DP") {
      common::RadioChoice c;
      c.items = {"EC Entrada a caja", "DP Depósito"};
      c.title = "Forma de pago";
      const int chosen = common::choose_item(c, false);
      // Choice 1 is EC and choice 2 is DP. A cancelled choice stores an empty term, and the check
      // fails.
      term = chosen == 1 ? "EC" : chosen == 2 ? "DP" : "";
      set_text("MTIPO_DOC", term, 2);
    }
    return term == "EC" || term == "DP";
  }
  due_date_from_term();
  return true;
}

// Only cash sales require the payment-document field.
bool check_payment_document() { return !is_cash_sale(kind()) || !trimmed("MNUM_DOC").empty(); }

bool check_price_level() {
  const std::string level = xb::upper_text(trimmed("MMOD_PRECIO"));
  // After trimming and upper-casing, the level must be exactly one of A, B, C or D; "AB" or "E" is
  // refused.
  if (level.size() != 1 || std::string("ABCD").find(level) == std::string::npos) return false;
  set_var("MMOD_PRECIO", Value::str(level));
  set_var("XMODCLI", Value::str(level));
  return true;
}

bool check_sales_account(bool write_back) {
  if (!accounting::VALIDCODCONT(var_text("MCTA_VENTA"))) return false;
  // An empty account opens the salesperson picker. A cancelled pick fails, and the account is
  // tested again after the pick.
  if (trimmed("MCTA_VENTA").empty() && !F4CODVENV()) return false;
  if (trimmed("MCTA_VENTA").empty()) return false;
  // With write_back, the account and salesperson are also saved to the customer's card, and a
  // failed save fails the check.
  return !write_back || ACTOTRSFAC1();
}

bool check_salesperson(bool write_back) {
  if (trimmed("MDP_VENTA").empty() && !F4CODVENV()) return false;
  if (trimmed("MDP_VENTA").empty()) return false;
  // check_department decides whether the card is usable; when ok is false, nothing further is
  // written.
  const cards::DepartmentCheck card = cards::check_department(var_text("MCTA_VENTA"), var_text("MDP_VENTA"));
  if (!card.ok) return false;
  // A card just created under another account or code: the header holds
  // them, or the next check would ask for the same missing card again.
  if (!card.account.empty()) set_text("MCTA_VENTA", card.account, 15);
  if (!card.key.empty()) set_text("MDP_VENTA", card.key, 5);
  // TFACVEN's result is not used, so missing commission data does not block the field.
  TFACVEN();
  return !write_back || ACTOTRSFAC1();
}

void header_to_document() {
  // Each pair is an entry variable and its document variable; MOBSERVAC goes to XOBSERV1.
  static const std::pair<const char*, const char*> kFields[] = {
      {"MCTA_CXC", "XCTA_CXC"},   {"MMOD_PRECIO", "XMOD_PRECIO"}, {"MPAGO", "XPAGO"},
      {"MBODEGA", "XBODEGA"},     {"MTIPO_DOC", "XTIPO_DOC"},     {"MNUM_DOC", "XNUM_DOC"},
      {"MORDEN_PROD", "XORDEN_PROD"}, {"MCTA_VENTA", "XCTA_VENTA"}, {"MDP_VENTA", "XDP_VENTA"},
      {"MOBSERVAC", "XOBSERV1"}};
  for (const auto& [entry, document] : kFields) {
    const Value v = xb::get_var(entry);
    // An entry variable that does not exist leaves its document variable untouched.
    if (!v.is_nil()) set_var(document, v);
  }
}

void ZQ1ENCFAC() {
  // The images of a directory record and of a pending header give the
  // entry variables their names and widths; the number the picker proposed
  // is not the header image's.
  const Value proposed = xb::get_var("MNUMERO");
  if (dbf::WorkArea* d = W().area_with_alias("DIREC")) {
    dbf::AreaSelect here(W(), d->number());
    set_var("_ME", Value());
    // INIC_VAR runs with each table selected in turn, DIREC first and then CABEZA. _ME is emptied
    // before each call and once after both.
    common::INIC_VAR();
  }
  if (dbf::WorkArea* c = W().area_with_alias("CABEZA")) {
    dbf::AreaSelect here(W(), c->number());
    set_var("_ME", Value());
    common::INIC_VAR();
  }
  set_var("_ME", Value());
  // Only a string proposal is put back.
  if (proposed.is_str()) set_var("MNUMERO", proposed);
  const bool orders = xb::var_flag("PEDIDO");
  if (modifying()) {
    const std::string k = trimmed("XTIPO");
    set_var("MTIPO", Value::str(kind_text(k)));
    // The date is XEMISION as the picker loaded it, or the working date when there is none.
    set_var("MEMISION", from_document("XEMISION", working_date()));
    set_text("MCTA_CXC", var_text("XCTA_CXC"), 15);
    set_text("MTIPO_DOC", var_text("XTIPO_DOC"), 2);
    set_text("MNUM_DOC", var_text("XNUM_DOC"), 10);
    const std::string level = xb::upper_text(trimmed("XMODCLI"));
    set_text("MMOD_PRECIO", level.empty() ? "A" : level, 1);
    set_text("MORDEN_PROD", var_text("XORDEN_PROD"), 8);
    set_text("MPAGO", var_text("XPAGO"), 8);
    set_text("MCTA_VENTA", var_text("XCTA_VENTA"), 15);
    set_text("MDP_VENTA", var_text("XDP_VENTA"), 5);
    set_text("MBODEGA", var_text("XBODEGA"), 2);
    set_var("MVENCE", date_var("XVENCE"));
  } else {
    // A new document starts as a credit sale; the order form uses the lowercase code.
    set_var("MTIPO", Value::str(orders ? "fc Crédito" : "FC Crédito"));
    set_var("MEMISION", working_date());
    // The first C-group account is proposed; it is empty when MAESTRO is not open or has no such
    // card.
    set_text("MCTA_CXC", first_customer_account(), 15);
    set_text("MTIPO_DOC", "", 2);
    set_text("MNUM_DOC", "", 10);
    set_text("MMOD_PRECIO", "A", 1);
    set_text("MORDEN_PROD", "", 8);
    set_text("MPAGO", "", 8);
    set_text("MCTA_VENTA", "", 15);
    set_text("MDP_VENTA", "", 5);
    set_text("MBODEGA", "", 2);
    set_var("MVENCE", Value::date(0));
    // The salesperson last chosen in this session is proposed again.
    const Value last = runner::ESTATICA("mCodVend");
    if (last.is_str()) set_text("MDP_VENTA", last.s(), 5);
  }
  set_var("XNOM_PROV_CLI", Value::str(""));
  set_var("XNOM_DPTO", Value::str(""));
  set_var("XSALDO_CLI", Value::num(0, 17, 2));
  set_var("XDIREC4", Value::str(std::string(15, ' ')));
  // A changed document shows the observations the picker loaded; a new one
  // starts without the last document's.
  if (!modifying() || !xb::get_var("MOBSERVAC").is_str()) set_var("MOBSERVAC", Value::str(std::string(57, ' ')));
  // A company whose folder begins "JR" fills a new customer by its script.
  std::string folder = xb::upper_text(trimmed("G_CAMINO"));
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // Trailing slashes were stripped, so the last path part is the company folder: "C:\EMP\JRSUR\"
  // gives "JRSUR".
  const size_t slash = folder.find_last_of("\\/");
  if (slash != std::string::npos) folder = folder.substr(slash + 1);
  // The script runs only while no customer has been set.
  if (folder.rfind("JR", 0) == 0 && trimmed("XPROV_CLI").empty()) runner::EJECUTAR("ZQajr");
}

bool ACTOTRSFAC1() {
  const std::string key = var_text("XPROV_CLI");
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  // With no directory table or no customer there is nothing to write, and the result counts as
  // success.
  if (!d || xb::alltrim_text(key).empty()) return true;
  bool written = false;
  std::string failure;
  on_party(key, [&](dbf::WorkArea& r) {
    try {
      // The lock wait, the writes and the commit all sit inside the try, so a DbfError from any of
      // them releases every lock held on the table.
      runner::lock_record_waiting(r, r.recno());
      common::put_field(r, "COBR_PAGA", Value::str(var_text("MCOBR_PAGA")));
      common::put_field(r, "AUTORIZA", Value::str(var_text("MBODEGA")));
      common::put_field(r, "AUTORETE", Value::logical(xb::var_flag("MAUTORETE")));
      common::put_field(r, "DESCUENTO", Value::num(xb::var_number("XDESCUENTO"), 6, 2));
      common::put_field(r, "CTA_VENCOM", Value::str(var_text("MCTA_VENTA")));
      common::put_field(r, "VEND_COMP", Value::str(var_text("MDP_VENTA")));
      common::put_field(r, "ZONA", Value::str(var_text("MZONA")));
      r.commit();
      r.unlock_record(r.recno());
      written = true;
    } catch (const dbf::DbfError& e) {
      r.unlock_all();
      failure = e.what();
    }
  });
  // When the callback does not run, both flags keep their initial values, nothing is reported and
  // the result is true.
  if (!written && !failure.empty())
    common::report_failure("ACTOTRSFAC1", "No se grabaron los datos comerciales del cliente " + xb::alltrim_text(key) +
                                              ":\n" + failure);
  return written || failure.empty();
}

// This is the same locked write as ACTOTRSFAC1, limited to the sales account and salesperson; the
// error text goes into the report.
bool write_party_salesperson(const std::string& key) {
  std::string failure;
  on_party(key, [&](dbf::WorkArea& r) {
    try {
      runner::lock_record_waiting(r, r.recno());
      common::put_field(r, "CTA_VENCOM", Value::str(var_text("MCTA_VENTA")));
      common::put_field(r, "VEND_COMP", Value::str(var_text("MDP_VENTA")));
      r.commit();
      r.unlock_record(r.recno());
    } catch (const dbf::DbfError& e) {
      r.unlock_all();
      failure = e.what();
    }
  });
  if (!failure.empty())
    common::report_failure("Vendedor", "No se grabaron la cuenta de ventas y el vendedor de " + xb::alltrim_text(key) +
                                           ": " + failure);
  return failure.empty();
}

bool TFACVEN() {
  // Entry values win; when they are blank, XCTA_VENTA and XDP_VENTA are used, so a changed
  // document still finds its rates.
  const std::string account = trimmed("MCTA_VENTA").empty() ? trimmed("XCTA_VENTA") : trimmed("MCTA_VENTA");
  const std::string key = trimmed("MDP_VENTA").empty() ? trimmed("XDP_VENTA") : trimmed("MDP_VENTA");
  set_var("XNOM_DPTO", Value::str(key.empty() ? "" : common::BUSNOMDI(key)));
  // All seven rates are zeroed first, so every early return leaves COMI_0 to COMI_6 at 0 rather
  // than the previous salesperson's rates.
  for (int i = 0; i <= 6; ++i) set_var(("COMI_" + std::to_string(i)).c_str(), Value::num(0, 5, 2));
  dbf::WorkArea* m = W().area_with_alias("MAESTRO");
  if (!m || account.empty() || key.empty()) return false;
  long record = 0;
  {
    dbf::AreaSelect here(W(), m->number());
    const uint32_t was = m->recno();
    // The card is sought in group V by the code built from account and key. Its APU_DAA gives the
    // record in the salesperson file.
    if (cards::seek_card(*m, 'V', cards::card_code(account, key)))
      record = static_cast<long>(common::field_value(*m, "APU_DAA").n());
    m->go_to(was);
  }
  // False is returned only when there is no card or record pointer. Past this point the result is
  // true, even when no table loads.
  if (record < 1) return false;
  std::string table;
  {
    common::OpenedTable sellers(cards::salesperson_file(), "DaaVen");
    // A salesperson file that cannot be opened, or a record past its end, leaves the rates at 0
    // and still returns true.
    if (!sellers.ok() || record > static_cast<long>(sellers.area().record_count())) return true;
    sellers.area().go_to(static_cast<uint32_t>(record));
    table = common::field_trimmed(sellers.area(), "TABLA");
  }
  if (table.empty()) return true;
  // The name becomes a file name: only a plain name inside the company
  // folder is read, and only the seven rates are taken from it.
  if (const std::string problem = cards::table_name_problem(table); !problem.empty()) {
    kit::msg_stop("La tabla de comisiones \"" + table + "\" del vendedor " + key + " no se carga.\n" + problem,
                  "Atención.....");
    return true;
  }
  const cards::CommissionRates rates = cards::read_commission_table(table);
  // The rates are indexed 0 to 6, one for each COMI_ variable.
  for (int i = 0; i <= 6; ++i) set_var(("COMI_" + std::to_string(i)).c_str(), Value::num(rates[i], 5, 2));
  return true;
}

void register_header_functions() {
  xb::register_functions({
      {"ZQ1ENCFAC", [](xb::Args&) { ZQ1ENCFAC(); return Value::logical(true); }},
      {"ACTOTRSFAC1", [](xb::Args&) { return Value::logical(ACTOTRSFAC1()); }},
      {"TFACVEN", [](xb::Args&) { return Value::logical(TFACVEN()); }},
  });
}

}  // namespace sales
