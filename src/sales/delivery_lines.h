// The line being typed in a delivery note and its writes into the
// terminal's work table BUFFER.
//
// The item is checked as in the sales dialog (TVALFAC, line_entry.h), which
// leaves its stock XEXACT, unit cost XCOSTO, VAT class MIVA and family
// MGRUPFAM. A note's line then takes a unit price XPRECIO, units per box
// XCAN_BUL, boxes XBULTOS and the total units XCANTIDAD; it has no discount
// and no consumption tax. When units per box and boxes are both given the
// total is their product; a line without them stores BULTOS -1, so the
// invoice that later takes the note still knows the line came from a note.
// The running totals are those of line_totals.h.
#pragma once

#include <cstdint>

namespace sales {

// The option code (CLAVPASS) under which a delivery note's lines skip the
// remaining-order and stock checks.
inline constexpr int kUncheckedDeliveryOption = 36;

// The total units of a line: units per box times boxes when both are
// given, else the total typed.
double delivered_units(double per_box, double boxes, double typed);
// BULTOS as a line stores it: the boxes when units per box and boxes were
// both given, else -1.
double stored_boxes(double per_box, double boxes);

// What a stored line shows in its box columns: no boxes and no units per
// box for a line entered in units only (BULTOS -1 or 0).
struct BoxFigures {
  double per_box = 0;
  double boxes = 0;
};
BoxFigures shown_boxes(double units, double stored_boxes);

// TVALBUL2: the total units XCANTIDAD (the product of units per box and
// boxes when both are given) against the remaining order XPEDIDO and the
// stock XEXACT less what the note's other lines of the item already take;
// option code 36 skips both checks. Leaves the line's cost total in
// XCOSTO_TOT (unit cost times the units, whatever their sign). False
// refuses the quantity after telling the user.
bool TVALBUL2();

// GRABAITEMREM: saves the line into the work table by field name, over the
// record `editing` when given, else over the current record while MENUH is
// 2, else appended; keeps the running totals and clears the line
// (ENCERAVARREM). False, after telling the user, when the total is above
// 9,999,999.99 or above the stock, or when the write failed: nothing is
// written, the totals are as they were and the focus goes back to the
// total units.
bool GRABAITEMREM(uint32_t editing = 0);

// MODIITEMREM: loads the work table's current line into the line
// variables: unit price = amount / units, boxes (0 for a line in units
// only) and units per box, unit cost = cost total / units (0 for 0 units);
// remembers the units in YCANTIDAD. The line's record number, 0 when there
// is no line (by name: .T. when a line was loaded).
uint32_t MODIITEMREM();

// ENCERAVARREM: the line variables after a line was saved, as for a sales
// line, with the total units, price, units per box and boxes 0.
void ENCERAVARREM();

void register_delivery_line_functions();

}  // namespace sales
