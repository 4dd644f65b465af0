// The VALIDs of the commercial documents' header fields, shared by sales
// and purchases and called by name: the customer or supplier card of an
// account and third party (CHECK_CXC), the salesperson or purchasing
// department card (CHECK_DPTO), and the picker of third parties by account
// (F4CODGESK, F4CODGES) over the lookup table F4DIREC. A card the user
// names that does not exist yet is offered for creation through the card
// add of its kind.
//
// The document's kind comes in the private XTIPO, the card's kind in
// CTA_APLICA ("C"/"P") or DPTO_APLICA ("V"/"D"), and MODIFICA says the
// document was saved before.
#pragma once

#include <string>

namespace cards {

// True when the document's kind ("CE", "FE", "FH", any case) is paid in
// cash: such a document needs no receivable or payable account.
bool is_cash_kind(const std::string& kind);

// The card CTA_APLICA + account + third party: XAPU_DAA and XNOM_PROV_CLI
// from it and, for a new document, XRECARGO and XMODCLI from its balance
// record. False (told on the status line) when the account or the third
// party is empty, when a missing card is not created, or after an Esc.
bool CHECK_CXC(const std::string& account, const std::string& party);

// Without an account only a department given must be in the directory;
// with one, the card DPTO_APLICA + account + department (created when the
// user accepts), giving XAPU_DAA and XNOM_DPTO.
bool CHECK_DPTO(const std::string& account, const std::string& department);

// CHECK_DPTO with the card it found: when the user created it under
// another account or code than the document gave (typed in the creation),
// `account` and `key` say which, so the document takes them instead of
// asking for the same missing card again. Empty when the document's own.
struct DepartmentCheck {
  bool ok = false;
  std::string account, key;
};
DepartmentCheck check_department(const std::string& account, const std::string& department);

// The picker of third parties of `area` ("PAG" payables, else receivables)
// for the focused entry field when it edits an account or a third party;
// a choice goes to MCODIGO (account, 15) and MCTA_DIR (third party), into
// the dialog's 4th and 5th entry fields, and the focus to the 6th. True
// when a row was chosen.
bool F4CODGES(const std::string& area);
// F4CODGES when `account` is not an account of the chart; always true.
bool F4CODGESK(const std::string& account, const std::string& area);

void register_commercial_validators();

}  // namespace cards
