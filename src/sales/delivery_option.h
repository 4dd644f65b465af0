// The delivery-note option ZQGES43: under its right, sets the option's
// flags (the print form family WFORMA "ALB", the pending-header filter
// FILTRO, the number memory file XFNUMALB NUMALB.MEM, PEDIDO false) and
// the privates its dialog and finish share (LCANCTODO, LANULAFAC,
// LPREGUNTA), runs the delivery-note loop, and on leaving closes every
// table and shows the idle status. Registers ZQGES43 by name.
#pragma once

namespace sales {

void ZQGES43();

void register_delivery_option_functions();

}  // namespace sales
