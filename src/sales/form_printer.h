// The text-printer form printer: IMPRIMIR prints the document of the work
// table BUFFER on a pre-printed form described by a layout file, through
// the runtime's printer stream (wherever SET PRINTER TO points).
//
// The layout is a memory-variable file holding only F_ variables: F_NH
// header lines, footer lines up to F_NF, detail rows F_LC .. F_LC+F_NC-1,
// F_L<nn>/F_P<nn> the expression and printer row of layout line nn, and
// the expressions F_FORMATO (filler), F_L_COM (comment line), F_L_INV
// (item line), F_L_RESTO (total line, over XTIT, XMONTO1, XMONTO2) and
// F_NOM_LONG, the characters of the item name printed. The file is
// configuration any terminal can write, so nothing but those names is
// taken from it: a layout cannot replace a path or a closure.
//
// A layout whose name has "NOR" at characters 6 to 8 is a form filled
// with the filler line wherever no line is printed.
//
// Total lines: XMONTO2 is the line's amount; XMONTO1 the amount it was
// taken on (the class base of a VAT line, the subtotal of the discount
// line), 0 elsewhere. The carry lines "Suma y Sigue" and "Suma Anterior"
// hold the amount so far in XMONTO2, or for delivery notes the boxes in
// XMONTO1 and the units in XMONTO2; the footer sees the document's sums
// there too.
#pragma once

#include <string>
#include <vector>

#include "terminal/mem_restore.h"

namespace sales {

// The names a layout file may define.
std::vector<common::ExpectedVar> form_layout_vars();

// True when characters 6 to 8 of the layout's file name are "NOR".
bool is_filled_form(const std::string& layout);

// Prints the work table's document; false (after telling why) when the
// layout or the document cannot be read or the printer is not ready.
bool IMPRIMIR(const std::string& layout);
// Prints layout lines `from` to `to`, each at its F_P row.
void ENCABEZADO(int from, int to);
// Prints a total line through F_L_RESTO when an amount is not 0 and moves
// down one row; true when it printed.
bool IMP_RESTO(const std::string& title, double amount1, double amount2);

void register_form_printer_functions();

}  // namespace sales
