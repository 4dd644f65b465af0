// Releasing the delivery notes a pending invoice had taken (DESMARCA_ALB):
// when the invoice is deleted its notes are free for F8 again.
#pragma once

namespace sales {

// Blanks FACTURA, each under its record lock, in every posted note of the
// customer XPROV_CLI whose FACTURA is the invoice XNUMERO (found by a seek
// on CLIENTE+NUMERO). Doing it again changes nothing. True when no such
// note is left (none there, or the company has no posted notes); false,
// told, when a note could not be written.
bool DESMARCA_ALB();

void register_delivery_release_functions();

}  // namespace sales
