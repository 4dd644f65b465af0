// The two ends every pending picker (sales, delivery notes, purchases, the
// point of sale) shares: the user leaves the option, or a new document
// starts.
#pragma once

#include <optional>
#include <string>

namespace sales {

// The option is left: `leave` and LCANCTODO set; false (do not show the
// picker again).
bool leave_picker(bool& leave);

// A new document: the pending headers (CABEZA) stand past their end, as on
// an append, so nothing is taken for a change; false (the document is
// decided).
bool start_new_document();

// The pending headers (CABEZA), from their top, listed under `title` when
// LMUESTRAPEND asks for the list and there are any. Nothing when the user
// chose one (RESPU says for what, CABEZA stands on it); else the picker's
// answer: the option left, or a new document started.
std::optional<bool> pick_pending(const std::string& title, bool& leave);

}  // namespace sales
