// The small helpers of the older text-mode document entry, kept for the
// scripts, layout tables and menu actions that call them by name. They work
// on the memory variables of the document loop (X + field) and on the work
// table BUFFER; messages go to the status line or a message box as the
// text screens did.
#pragma once

#include <optional>
#include <string>

namespace sales {

// TVALVENC: false, saying so on the status line, when XEMISION is after XVENCE.
bool TVALVENC();
// VALTIP: XTIPO upper-cased; one of "FE,FH,FC,FT,FD" while PEDIDO, else
// also "FL".
bool VALTIP();
// VALIVA: XIVA blank (XCOSTO_TOT then 0) or "A" to "D".
bool VALIVA();
// TFACMOD: the price level XMODCLI, blank taken as "A", must be "A" to "D".
bool TFACMOD();

// The line total typed as text: "X12.5" or "*12.5" is a unit price times
// the quantity, anything else the total itself. nullopt for a text that is
// no number or a total below 0 or above 9,999,999,999.99.
struct TypedPrice {
  double total = 0;
  double unit = 0;
};
std::optional<TypedPrice> typed_price(const std::string& text, double quantity);
// CONVPRE(text, quantity = XCANTIDAD): XPRECI_TOT and XPRECIO from the text;
// false after telling the user when refused.
bool CONVPRE(const std::string& text, double quantity);

// ZQTASFAC: the line variables from BUFFER's current line (XPRECIO is the
// unit price before the line discount).
void ZQTASFAC();
// ZQTDFALB / ZQTASALB: the delivery-note line variables reset / loaded
// from BUFFER's current line (units per box = units / boxes).
void ZQTDFALB();
void ZQTASALB();
// TVALBUL: XCANTIDAD = XCAN_BUL x XBULTOS; refused above the stock XEXACT
// of an inventory item.
bool TVALBUL();

// DISCLI: the customer XPROV_CLI's key, name, address lines and phones on
// the text screen.
void DISCLI();

// NEW_ARTICULO: the item XNO_PARTE through the item card's add; refused
// when the code is in the master. True when the item was added.
bool NEW_ARTICULO();

// OKEMISOR: the issuer XEMISOR of the payment kind XTIPO_DOC ("CH"/"FH"
// banks, "TC"/"FT" card issuers; "CD" and "FC" need none). An unknown one
// is chosen from the list of that kind's issuers.
bool OKEMISOR();

void register_legacy_helper_functions();

}  // namespace sales
