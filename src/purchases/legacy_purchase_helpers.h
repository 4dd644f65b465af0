// The helpers of the older text-mode purchase screen, kept for the scripts
// that call them by name. They work on that screen's memory variables
// (M + field).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace purchases {

// True for the kinds of a purchase document: "CC" credit, "CE" cash, "CD"
// return (upper case, blanks around ignored).
bool is_purchase_kind(const std::string& kind);
// VALTIPCMP: MTIPO is a purchase kind.
bool VALTIPCMP();

// The line cost typed as text. An unregistered item's text is the total;
// otherwise "X12.5" or "*12.5" is a unit cost times the quantity and any
// other text the total. nullopt for a text that is no number, a total
// whose size is not below 9,999,999,999.99 or a total whose sign is against
// the quantity's (a return's negative quantity takes a negative total).
std::optional<double> typed_cost(const std::string& text, double quantity, bool registered);
// COSTO_CMP(text, [quantity = MCANTIDAD], [registered = .T.]): MCOSTO_TOT
// from the text; false when refused.
bool COSTO_CMP(const std::string& text, double quantity, bool registered);

// VTIPO_DOC(kinds...): the payment kind MTIPO_DOC must be one of the kinds
// given (each argument a kind or a list separated by commas); after the Up
// key it passes as typed, so the user can go one field back.
bool VTIPO_DOC(const std::string& kind, const std::vector<std::string>& kinds, int last_key);

// The line entry of that screen, over the work table's current line (alias
// BUFFER) and the variables MNO_PARTE, MCANTIDAD, MIVA, MCOSTO_TOT and
// MBODEGA:
// ZQTDECMP: the line's item, quantity, VAT class and cost on screen row
// CONTLIN.
void ZQTDECMP();
// ZQTASCMP: the current line into the variables.
void ZQTASCMP();
// ZQTDFCMP: the variables emptied for a new line.
void ZQTDFCMP();
// ZQTRPCMP: a new line from the variables; false when the table is not
// open or the write failed (told to the user).
bool ZQTRPCMP();

void register_legacy_purchase_functions();

}  // namespace purchases
