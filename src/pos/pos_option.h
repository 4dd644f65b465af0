// The point-of-sale option ZQGES42A (menu "Punto de Venta"): its flags and
// private totals, then the ticket loop.
#pragma once

namespace pos {

void ZQGES42A();

void register_option_functions();

}  // namespace pos
