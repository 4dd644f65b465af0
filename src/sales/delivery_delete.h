// Deleting a pending delivery note from its picker: its lines (PENDIENTE),
// its header (CABEZA, the pending delivery-note headers) and what its
// order-tied lines had delivered (SUPLIDO in ZQTRAPED goes back down).
// All or nothing after a kill or a full disk, through the same intent
// record as the sales documents' delete, kept in a file of its own so
// the delivery-note picker finishes only its own deletes.
#pragma once

#include <string>

namespace sales {

// Where a delivery note's delete keeps its intent (terminal folder).
std::string delivery_delete_record_path();

// Deletes the pending delivery note `number` (kind "FA"); false, told,
// when it could not be done (nothing written, or the intent stays for the
// next picker to finish).
[[nodiscard]] bool delete_pending_delivery_note(const std::string& number);

// Finishes a delivery note's delete a kill cut short; true when there was
// none or it got finished.
bool settle_pending_delivery_delete();

}  // namespace sales
