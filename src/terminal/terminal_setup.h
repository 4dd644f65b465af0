// The terminal's configuration dialogs: PARAMETRIZA ("Configuración del
// Sistema": general parameters and peripherals) and PARMPTOSER (the serial
// line of the scale or the barcode scanner).
//
// PARAMETRIZA always leaves a parameter file behind, whichever button ends
// it; only "&Grabar" changes the parameters and the company's warehouse.
#pragma once

#include <string>

namespace common {

void PARAMETRIZA();
// `device` "BALANZA" or "SCANNER"; true when "&Aceptar" stored the values.
bool PARMPTOSER(const std::string& device);

// Parity code of a parity choice: "Ninguna" 0, "Impar-Odd" 1, "Mark" 2,
// anything else (even) 3.
int parity_code(const std::string& choice);

void register_terminal_setup_functions();

}  // namespace common
