// The pending journal as the journal entry opens it: packed first when this
// terminal can have it to itself, then shared under PENDIENTE with its
// voucher order, a save another terminal left cut short settled, and
// filtered to the accounting lines (DPTO "CON").
#pragma once

namespace accounting {

// False (nothing said to the user) when the journal cannot be opened, as
// while another terminal posts.
bool open_entry_pending();

}  // namespace accounting
