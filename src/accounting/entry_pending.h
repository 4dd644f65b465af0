// The pending journal as the journal entry opens it: packed first when this
// terminal can have it to itself, then shared under PENDIENTE with its
// voucher order, a save another terminal left cut short settled, and
// filtered to the accounting lines (DPTO "CON").
#pragma once

namespace accounting {

enum class PendingOpen {
  Open,
  Held,    // another terminal holds it (as while it posts) and the user gave up waiting
  Failed,  // missing or damaged: the error handler was told why
};

// Opens the pending journal; on Held nothing more was said to the user.
[[nodiscard]] PendingOpen open_entry_pending();

}  // namespace accounting
