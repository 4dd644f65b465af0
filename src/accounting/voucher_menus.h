// The small choosers and lists of the voucher dialogs (journal entry, and
// the receivable, payable and bank vouchers): voucher type, document type of
// a line, the pending-voucher list, the end-of-voucher menu and printing.
#pragma once

#include <string>
#include <vector>

namespace accounting {

// The counter slot of a voucher type ("NT" 20, "AJ" 21, "ND" 18, "NC" 19,
// "IN" 15, "EG" 16, "TR" 22); 0 for a type without counter.
int voucher_counter(const std::string& type);

// The voucher types the area offers, as {label, type}; "Ot&ro" gives blank.
std::vector<std::pair<std::string, std::string>> voucher_types(const std::string& area);

// Dialog "Tipo de Asiento": stores the chosen type (blank on Esc) in the
// variable `field` (MTIPO_COMP); F3, F4 and F7 do nothing meanwhile.
bool MENUTIPCMP(const std::string& field, const std::string& area);

// The document types a line on `account` may carry.
std::vector<std::string> document_types(const std::string& account);
// The "Tipo Doc." chooser of a line, storing 2 characters in `var`. It
// opens when the type is empty or when `asked` (F4 on the field); a type
// typed is taken as it is. Always true.
bool VALTIPCO(const std::string& account, const std::string& var, bool asked = false);

// The list of pending vouchers over the selected work table with the
// columns of B_M. Returns the user's answer; a chosen voucher is the
// current record and RESPU says what to do with it (1 modify, 2 delete, 0
// none). Scripts read the answer in LCANCSELE (true for Nuevo and
// Cancelar) and LCANCTODO (true for Cancelar).
enum class PendingChoice { Chosen, New, Leave };
[[nodiscard]] PendingChoice MUESTRAPEND(const std::string& title);

enum class EndChoice { Close, Save, Resume, Drop, Post };
// The end-of-voucher menu; Save is offered only when `has_lines`.
EndChoice FINASIENTO(bool has_lines);

// Printing of the receivable, payable or bank voucher by the user's format
// (the journal voucher's is voucher_print.h).
void SELECFRMCOB();

// "ZQcompr.dbf" in the company folder, made when missing and given its
// first row when empty; false, told through the error handler, when it
// cannot be.
[[nodiscard]] bool ensure_voucher_formats();

}  // namespace accounting
