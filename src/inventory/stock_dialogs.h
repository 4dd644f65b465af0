// The warehouse of a line: checked against the rows the stock display built
// (MUESTRAEXIST) or against the company's warehouses (MUESTRABOD), letting
// the user pick one from a list when the typed code is not there.
#pragma once

#include <string>

namespace inventory {

// MUESTRAEXIST: MBODEGA against the rows in SUMA. A code with a row sets
// XEXACT to its stock; otherwise the dialog "Existencias " + item offers
// the rows and a row chosen sets MBODEGA and XEXACT. False (with a message)
// when there are no rows or the code ends up without one, false when it is
// empty.
bool MUESTRAEXIST();

// MUESTRABOD: the warehouse held in the variable `variable` (MBODEGA,
// MBODENT...) against the company's warehouses; the pick list "Bodegas"
// when it is not one of them, Esc giving back the typed code. True when
// the company has no warehouses at all (after saying so).
bool MUESTRABOD(const std::string& variable);

void register_stock_dialog_functions();

}  // namespace inventory
