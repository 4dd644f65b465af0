// The line being typed in an inventory movement voucher and its checks.
//
// A voucher's lines live in the terminal's buffer (alias BUFFER, the
// movement file's structure) until the document is stored; the line being
// typed lives in the publics of the record image (MNO_PARTE, MBODEGA,
// MCANTIDAD, MCOSTO_TOT, ...) beside the unit cost XCOSTO, the item's name
// XDESCRIP and its unit MUNIDAD, and the header in XTIPO, XNUMERO,
// XFECHA_TRA, XPROV_CLI, XORDEN_PROD and XNPEDIDO. The running total of the
// document's cost is NSUMDOCI, kept in whole cents.
#pragma once

#include <cstdint>
#include <string>

namespace inventory {

inline constexpr const char* kMovementBufferAlias = "BUFFER";

// The item typed in MNO_PARTE: found by its code or its barcode (the code
// then replaces what was typed), its name, VAT class, consumption tax,
// product line and unit loaded, and its stock shown (PONESTOCK, when the
// program has it). "Artículo no registrado" and false otherwise.
bool TVALINV();

// What the quantity check makes of a line.
enum class QuantityVerdict {
  Accepted,       // the line may be stored
  Refused,        // the quantity is not taken
  WarnedStored,   // an exit above stock, stored after the warning
  WarnedRefused,  // an exit above stock in a company of inventory kind "p"
  LetThrough,     // above stock while the user moves backwards: not stored
};
// The rule itself: `kind` "EN", "SA" or "AJ"; `stock` the chosen
// warehouse's (XEXACT); `kind_p` the company's inventory kind is "p".
QuantityVerdict quantity_verdict(const std::string& kind, double quantity, double stock, bool backwards, bool kind_p);

// TVALCAN: the check of MCANTIDAD for the voucher kind XTIPO, with the
// warning said; sets MCOSTO_TOT (an exit at XCOSTO per unit, a quantity
// adjustment at 0) and OAP1:lHayInvent (whether the line may be stored).
bool TVALCAN();

// The line's total cost as the cost field leaves it: quantity × unit cost,
// or the amount typed for a value adjustment (an adjustment of quantity 0).
void line_total_from_cost();

// Stores the typed line with the header in the buffer: appended, or
// written over record `recno` when not 0; runs the script "ZQINV41" on it
// and adds its cost to NSUMDOCI. False (nothing stored) without an item, or
// for an exit whose quantity check did not pass.
bool GRABAITEMINV(uint32_t recno = 0);
// Empties the line fields (not the header).
void ENCERAVARINV();
// Loads buffer line `recno` into the line fields for editing and takes its
// cost out of NSUMDOCI; its record number.
uint32_t MODIITEMINV(uint32_t recno);
// Deletes buffer line `recno` and takes its cost out of NSUMDOCI.
void remove_movement_line(uint32_t recno);
// NSUMDOCI afresh from the buffer's live lines.
void total_buffer();
// The buffer's live lines.
uint32_t movement_lines();

}  // namespace inventory
