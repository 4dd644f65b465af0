// The two ends every pending picker (sales, delivery notes, purchases, the
// point of sale) shares: the user leaves the option, or a new document
// starts.
#pragma once

namespace sales {

// The option is left: `leave` and LCANCTODO set; false (do not show the
// picker again).
bool leave_picker(bool& leave);

// A new document: the pending headers (CABEZA) stand past their end, as on
// an append, so nothing is taken for a change; false (the document is
// decided).
bool start_new_document();

}  // namespace sales
