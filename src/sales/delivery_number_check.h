// Whether the delivery note's number (XNUMERO, kind XTIPO) is new: not in
// the delivery-note history (TRAFAC) nor, for a new note, among the
// pending delivery notes (CABEZA).
#pragma once

namespace sales {

// CHENUMCONR: false, told ("Remisión ya existe" / "Remisión se encuentra
// en el Pendiente."), when the number is taken.
bool CHENUMCONR();

void register_delivery_number_check_functions();

}  // namespace sales
