// The line being typed in a purchase and its writes into the terminal's
// work table BUFFER.
//
// The line lives in the memory variables the dialog binds: XNO_PARTE (the
// item), XDESCRIP, XIVA_ART and MIVA (VAT class), XUNIDAD, MBODEGA
// (warehouse), XCANTIDAD, XCOSTO (unit cost), XCOSTO_TOT (quantity × unit
// cost), XCONSUMO, XPEDIDO (the remaining order quantity, 9999999.99 for a
// line that fills no order), XMARCA and XORDEN_PROD (the order it fills),
// MGRUPFAM, MFECHA/MHORA (entry stamp), NO_IN_INV (the code is not in the
// item master). The header is XPROV_CLI, XTIPO, XNUMERO, XEMISION; MENUH is
// 1 while a line is added, 2 while one is changed.
#pragma once

#include <cstdint>
#include <string>

namespace purchases {

inline constexpr const char* kOnlyRegisteredItems = "Sólo se pueden hacer pedidos de artículos registrados";

// ENCERAVARCMP: the line variables for the next line (item 15 blanks, VAT
// blank, unit blank, quantity 1, cost 0, no order); the warehouse stays.
void ENCERAVARCMP();

// TVALCMP: the code in XNO_PARTE, found as an item code or its barcode
// (the code then replaces it), loads the item's VAT class, consumption tax,
// unit, family and its last cost ULT_COSTO as the proposed unit cost. A
// code missing from the item master is refused in an order and taken as an
// unregistered item (quantity 1) in a purchase. While changing a line that
// fills an order the item stays the line's. False refuses the code.
bool TVALCMP();

// TVALCANCMP: quantity 0 is refused, so is one above the remaining order
// quantity (told); XCOSTO_TOT becomes unit cost × quantity, and a return
// ("CD") takes the quantity negative.
bool TVALCANCMP();

// GRABAITEMCMP: writes the line into the work table, over record `editing`
// when given, else over the current record while MENUH is 2, else
// appended; runs the script "ZQGES41" after it and clears the line. False
// when refused (a total above the limit, a failed write): nothing written.
bool GRABAITEMCMP(uint32_t editing = 0);

// MODIITEMCMP: loads the work table's current line into the line variables
// (unit cost = cost total / quantity); its record number, 0 when none.
uint32_t MODIITEMCMP();

// KEYS_COMPRAS: F4 in the purchase dialog by the variable of the focused
// field: the supplier picker on the payable account and the supplier,
// nothing on the date, kind and payment fields, the field's lookup group
// elsewhere.
void KEYS_COMPRAS(const std::string& read_var);

// LISTTECLCMP: the window of the purchase options' keys; nothing under
// another option.
void LISTTECLCMP();

void register_purchase_line_functions();

}  // namespace purchases
