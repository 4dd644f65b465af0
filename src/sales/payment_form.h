// The payment form of a down payment ("Dlg_FormPag1"): the amount due is
// paid by kind of payment (cash "EF", cheque "CH", card "TC", "DC" counted
// as credit), each with its issuer and number, into the terminal's scratch
// table temporpg.dbf; a cash overpayment leaves a change row ("EF",
// "CAMBIO", the change negative), so the rows always sum to the amount due.
//
// The rows stay in temporpg.dbf for the save. For a changed document the
// form first takes the document's recorded rows out of the company table
// ZQPDTABF into the scratch table; the save appends the scratch rows to
// ZQPDTABF under the document's final number, and an abandon puts them back
// as they were.
//
// The same entry routines serve the point-of-sale finish.
#pragma once

#include <string>

#include "accounting/cents.h"
#include "dbf/work_area.h"

namespace sales {

using accounting::Cents;

// The scratch table's path (G_CAMINO + terminal folder + "temporpg.dbf")
// and the alias the form and its routines use for it.
std::string payment_scratch_path();
inline constexpr const char* kPaymentRowsAlias = "FORMPAG";

// Erases the scratch table when a document is abandoned or saved: its rows
// must not join the next document that takes the same number.
void discard_payment_scratch();

struct PaymentEntry {
  std::string kind;    // "EF", "CH", "TC", "DC"
  std::string issuer;  // "EFECTIVO" for cash; a bank or card issuer
  std::string number;  // cheque or card number
  Cents amount = 0;
};

// Where a payment stands: what the rows sum to, what is still owed and the
// change to give back.
struct PaymentState {
  Cents paid = 0;
  Cents balance = 0;  // max(0, due - paid)
  Cents change = 0;   // max(0, paid - due)
  bool settled() const { return balance == 0; }
};
PaymentState payment_state(Cents due, Cents paid);

// The rows of the scratch table not deleted, summed.
Cents paid_so_far(dbf::WorkArea& rows);

// Appends the entry as a row of the document in the dialog (XTIPO, XNUMERO,
// XEMISION; the cashier is the salesperson key): nothing for an amount of
// 0. False when the row could not be written.
[[nodiscard]] bool append_payment(dbf::WorkArea& rows, const PaymentEntry& entry);

// The current row back as an entry: the row is deleted and the table packed.
PaymentEntry take_back_payment(dbf::WorkArea& rows);

// GRABACAMBIO: a positive change becomes the row {"EF", "CAMBIO", "",
// -change}.
[[nodiscard]] bool GRABACAMBIO(dbf::WorkArea& rows, Cents change);

// Opens the scratch table under kPaymentRowsAlias. For a changed document
// (MODIFICA, VTIPO, VNUMERO) whose rows are not there yet, its recorded rows
// are copied in from `recorded` (a company table of the payment layout),
// which is only read. Null when the table could not be made (told).
dbf::WorkArea* open_payment_scratch(const std::string& recorded);
void close_payment_scratch();

// SELECEMIS: the issuer of a payment kind. Cash and "DC" take "EFECTIVO"
// with a blank number and no question; a cheque chooses among the banks
// ("BC") and a card among the card issuers ("TC") of ZQemisor.dbf in the
// dialog "Seleccione Emisor". Empty when nothing was chosen.
std::string SELECEMIS(const std::string& kind);

// FORMAPAGO: the form over the down payment NCUOTAINIC. True when the
// down payment is paid in full (the form cannot close while a balance
// remains); false when the document has nothing to pay or the scratch table
// could not be made.
bool FORMAPAGO();

void register_payment_form_functions();

}  // namespace sales
