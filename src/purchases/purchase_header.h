// The header of the purchase dialog: the entry variables a purchase starts
// with (ZQ1ENCCM) and the check of each header field in the order the user
// fills them. Each check reads and sets memory variables only, so the
// dialog and the tests drive the same chain:
//   MTIPO        the kind's combo text ("CC Crédito")    -> XTIPO
//   MEMISION     the date                                -> XEMISION, XVENCE
//   MCTA_CXP     the payable account (a supplier card group)
//   XPROV_CLI    the supplier; XNOM_PROV_CLI and XDIREC4 its name and tax id
//   MTIPO_DOC    credit days, or for a cash purchase "CH"/"SC"
//   MNUM_DOC     the due date as text, or the payment document's number
//   MCTA_COMPRA, MDP_COMPRA, MBODEGA   the supplier's defaults
#pragma once

#include <string>
#include <vector>

namespace purchases {

// The kinds the kind field offers (lower case for orders).
std::vector<std::string> purchase_kind_items(bool orders);
// True for a cash purchase ("CE", any case): its payment kind is chosen,
// not counted in days.
bool is_cash_purchase(const std::string& kind);
// True for a purchase return ("CD", any case): its quantities are stored
// negative and it takes no number from the counter.
bool is_purchase_return(const std::string& kind);

// Loads the header entry variables of the purchase about to be typed: the
// record images of the directory and of the pending header give them their
// names and widths; a new purchase starts as "CC Crédito" (orders "cc")
// dated the working date on the first supplier card group's account, a
// changed one from the X variables the picker loaded.
void ZQ1ENCCM();

// Kind (MTIPO): XTIPO takes its two letters; the number typed must be free
// (CHECKNUMCONT). When it is not, XNUMERO takes the counter's number back
// and false sends the focus to the number.
bool check_purchase_kind();

// Payable account (MCTA_CXP): a detail account; when it names no account
// of the chart the picker of suppliers by account runs; then CHECK_CONT.
// A cash purchase may leave it empty.
bool check_payable_account();

// Supplier (XPROV_CLI): the third-party lookup when empty; then
// take_supplier.
bool check_supplier();

// The supplier card of the account and key (CHECK_CXC under CTA_APLICA
// "P"), its name and tax id, its defaults (warehouse from AUTORIZA when
// the purchase has none, purchasing department VEND_COMP and its account
// CTA_VENCOM) and for a new purchase its credit days NRO_DIAS ("30" when
// empty; a cash purchase none); then the due date (term_to_due_date).
bool take_supplier();

// Payment kind (MTIPO_DOC): a cash purchase chooses "CH Cheque" or "SC
// Salida de caja"; any other kind holds credit days: term_to_due_date.
bool check_payment_kind();

// Any kind but a cash purchase: XVENCE = date + credit days, MNUM_DOC the
// due date as text, and the warehouse stored as the supplier's default
// (ACTOTRSCMP1). False when that write failed (told).
bool term_to_due_date();

// The header as typed, into the document's X variables the summary and
// the save read.
void purchase_header_to_document();

void register_purchase_header_functions();

}  // namespace purchases
