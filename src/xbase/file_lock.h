// Operating-system byte-range locks on open file descriptions (Linux OFD
// locks): a lock belongs to the open file, not to the process, so closing
// one descriptor of a file never drops the locks another descriptor holds,
// and two opens in one process conflict just as two processes do.
//
// Presence protocol: every open of a shared file (a table, its memo, its
// index bags) holds a shared lock on the presence byte; an exclusive open
// holds an exclusive lock on it. So an exclusive open fails while anyone has
// the file open, a shared open fails while someone holds it exclusively, and
// erase, rename or truncation through the runtime's file functions can ask
// whether anyone else has the file open. The byte lies far beyond any real
// file size, so it never collides with record or header locks.
#pragma once

#include <cstdint>
#include <string>

namespace xb {

constexpr int64_t kPresenceLockOffset = 0x7FFFFFFFFFFFFF00LL;

// Non-blocking tries; true when the lock was taken (or changed).
bool try_lock_range(int fd, int64_t offset, int64_t length, bool exclusive);
// Blocks until the lock is taken (first trying again for a moment without
// sleeping, as suits the brief holds it serves); false on error.
bool wait_lock_range(int fd, int64_t offset, int64_t length, bool exclusive);
void unlock_range(int fd, int64_t offset, int64_t length);
// True when another open file description holds a lock that conflicts with
// an exclusive one on the range (this description's own locks never do).
bool range_locked_by_other(int fd, int64_t offset, int64_t length);

// True when some other open of the file (any process, or another descriptor
// of this one) holds presence on it. A missing file is not in use.
bool file_in_use(const std::string& path);

}  // namespace xb
