// The header of the sales document dialog: the entry variables a document
// starts with (ZQ1ENCFAC) and the check of each header field, in the order
// the user fills them. Each check reads and sets memory variables only, so
// the dialog and the tests drive the same chain; what the dialog must do
// next (a field to focus, a name to show) is the check's result or a
// variable it set:
//   XNOM_PROV_CLI, XDIREC4, XSALDO_CLI   the customer's name, tax identity
//                                        and receivable balance
//   XNOM_DPTO                            the salesperson's name
// The customer's commercial defaults live in the directory image variables
// (MCOBR_PAGA, MAUTORIZA, MAUTORETE, MZONA) and XDESCUENTO until ACTOTRSFAC1
// writes them back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sales/document_rows.h"

namespace sales {

// The kind's two letters of a combo text ("FC Crédito" -> "FC").
std::string kind_of(const std::string& combo_text);
// The kinds the kind field offers, lower case for orders and quotations,
// and the item of a kind.
std::vector<std::string> kind_items(bool orders);
std::string kind_text(const std::string& kind);
// True for a cash sale ("FE"): no term, a payment document instead.
bool is_cash_sale(const std::string& kind);

enum class KindCheck { Ok, Empty, NumberTaken };
// Kind (MTIPO): XTIPO takes its two letters; the number typed must be new
// for the kind (`number_is_new`: CHENUMCONF by name); then every kind but a
// return takes the proposed number MNUMERO, a return keeps the one typed.
bool number_is_new_by_name();
KindCheck check_kind(const std::function<bool()>& number_is_new = number_is_new_by_name);

// Date (MEMISION): in the open period; XEMISION takes it, XVENCE the
// start-up script's due date when empty, MVENCE the due date (the date
// itself for a cash sale).
bool check_date();

// Receivable account (MCTA_CXC): a detail account; when it is no customer
// card group the customer picker runs; then a customer chosen goes through
// take_customer.
bool check_receivable_account();
// The party account `account_var` of a document (receivables "COB" or
// payables "PAG" as `area`): a detail account; when it names no card group
// the picker of third parties by account runs; empty passes for a cash
// kind; then a party chosen goes through `take_party`.
bool check_party_account(const char* account_var, const char* area, const std::function<bool()>& take_party);
// Customer key (XPROV_CLI): the third-party lookup when empty; a key
// missing from the directory is refused; then take_customer.
bool check_customer();
// The customer card of the account and key (CHECK_CXC), his name and
// address, his commercial defaults, price level, term and due date.
bool take_customer();

// Term (MTIPO_DOC): for a cash sale "EC" or "DP" chosen from a list;
// otherwise days, from which the due date is recomputed.
bool check_term();
// Payment document (MNUM_DOC): required for a cash sale.
bool check_payment_document();
// Price level (MMOD_PRECIO): A, B, C or D; XMODCLI takes it.
bool check_price_level();
// Sales account (MCTA_VENTA): a detail account; the salesperson picker when
// empty; then the customer's defaults are written back (ACTOTRSFAC1)
// unless `write_back` is false.
bool check_sales_account(bool write_back = true);
// Salesperson (MDP_VENTA): the picker when empty, the salesperson card of
// the account (CHECK_DPTO), TFACVEN, then the defaults written back
// unless `write_back` is false.
bool check_salesperson(bool write_back = true);

// The header as typed, into the document's X variables the finish and the
// save read (XCTA_CXC, XMOD_PRECIO, XPAGO, XBODEGA, XTIPO_DOC, XNUM_DOC,
// XORDEN_PROD, XCTA_VENTA, XDP_VENTA, XOBSERV1).
void header_to_document();

// Loads the header entry variables of the document about to be typed.
void ZQ1ENCFAC();
// Writes the customer's commercial defaults into his directory record,
// under its lock; false (told) when the record was not written.
bool ACTOTRSFAC1();
// Writes only the sales account and salesperson (MCTA_VENTA, MDP_VENTA)
// into the directory record of `key`, under its lock: the counter's own
// customer keeps its other commercial data. False (told) when the write
// failed; a key without a record has nothing to keep.
bool write_party_salesperson(const std::string& key);
// The salesperson chosen: XNOM_DPTO, and the commission rates COMI_0 ..
// COMI_6 from the commission table his balance record names. False when
// the salesperson has no card under the sales account.
bool TFACVEN();

void register_header_functions();

}  // namespace sales
