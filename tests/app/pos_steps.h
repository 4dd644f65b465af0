// Scenario steps the point-of-sale scenarios share: the option from the
// menu, and a first ticket's header in PRUEBA. CP1252, so they go inside
// u8() with the steps around them.
#pragma once

#include <string>

namespace app_test {

// The point-of-sale option, then the close box queued for when it is left.
inline const std::string kPosOption =
    "window MAIN\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Punto de Venta\"\n"
    "  press \"Cerrar la aplicación\"\n";

// In DLG_POS, on the option's first ticket: the date 15-01-2026, the sales
// account 5.1.05.18 and the sample cashier 00014; leaving the cashier for
// the code field starts reading the scanner when there is one.
inline const std::string kFirstTicketHeader =
    "  set 103 \"15-01-2026\"\n"
    "  keys \"{Tab}\"\n"
    "  set 104 \"5.1.05.18\"\n"
    "  set 105 \"00014\"\n"
    "  focus 113\n";

// In DLG_POS: a line of 2 M001 (the sample's tape measure at 950 on price
// list B).
inline const std::string kTwoOfM001 =
    "  set 113 \"M001\"\n"
    "  keys \"{Enter}\"\n"
    "  set 116 \"2\"\n"
    "  keys \"{Enter}\"\n"
    "  see \"# Items: 1\"\n";

}  // namespace app_test
