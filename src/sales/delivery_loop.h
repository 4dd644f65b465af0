// The delivery-note loop: the sales document loop over the delivery-note
// dialog DLGASTALB and the pending delivery-note headers. Where it differs
// from the invoice's: unposted inventory entries or purchases stop it in
// every company (a note moves stock the posting has not yet seen), its
// headers are packed once at its start, each pass starts a note of kind
// "FA", and a printed note gets no printed mark.
#pragma once

#include "sales/sales_loop.h"

namespace sales {

// The loop as the delivery-note option runs it; `dialog` stands in for
// DLGASTALB when given (empty: DLGASTALB by name).
DocumentLoop delivery_note_loop(std::function<bool()> dialog = {});

}  // namespace sales
