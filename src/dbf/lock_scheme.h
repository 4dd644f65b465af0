// The lock regions every process agrees on. All locks are OFD byte-range
// locks (xbase/file_lock.h) on bytes far past the end of any real file, so
// they never hide data from other readers.
//
// On a table (.dbf):
//   presence      xb::kPresenceLockOffset, 1 byte: shared while open shared,
//                 exclusive while open exclusive (or being packed/zapped).
//   header        kLockBase, 1 byte, exclusive: held only for the moment of
//                 an append (read the count, write the record, write the
//                 count, and, but for a shared append's, add its keys), of
//                 a record write that changes its keys, and of a header
//                 update, so record counts never race and one keys mark
//                 (table.h) is enough.
//   record n      kLockBase + n, 1 byte, exclusive (n >= 1).
//   file          kLockBase + 1 .. kLockBase + kMaxRecords, exclusive: it
//                 conflicts with every other description's record locks and
//                 with the record lock an append needs, so FLOCK keeps other
//                 terminals from locking or appending; the holder itself may
//                 still lock records and append (same open description).
//                 Being the only writer, the holder keeps its appends and
//                 their index pages in memory and writes them once, when
//                 the lock goes (Table::begin_hold): records, the count
//                 with the keys mark, the bags, then the mark is cleared,
//                 all under the header lock.
//   turn          kTurnLockOffset, 1 byte, exclusive: held by a process
//                 waiting to open the table exclusively (TableTurn, for a
//                 PACK, a ZAP, a reindex) for as long as it tries. Opens of
//                 other processes are refused meanwhile, as if the table
//                 were held, and their callers' usual retry waits, so the
//                 users the table has now close it and none take their
//                 place: the exclusive open is served under any load.
// On a memo file (.fpt/.dbt):
//   presence      as for the table.
//   allocation    kLockBase, 1 byte, exclusive while a process reads the
//                 next-free block, writes a new memo there and advances it.
//
// Invariants kept by the writers: a record image is written before the
// header count that makes it visible, and a memo is written before the
// next-free pointer that covers it and before the record that refers to it,
// so a process killed at any point leaves files that open and read (at worst
// with an unreachable memo block or an unused record past the count). A
// record whose keys change is marked in the header before it is written and
// unmarked after its keys are; the next writer to take the header lock sets
// a marked record's keys right before anything else, and so does the next
// ordered read (seek, skip, top, bottom, key counts) of a writable open, so
// no read misses a record under its key. A table open exclusively takes
// none of these locks (nobody else has it open); its mark covers every
// record changed since its bags last wrote the pages they hold back, and
// goes once the records it holds back and then those pages are written
// (table.h): killed before, the next opener sets the keys of the marked
// records right with whatever the file holds. A write that fails (a full disk)
// undoes the operation before it reports the error: an append leaves the
// count as it was, a record write puts the old image back. Taking back the
// last record (under the file lock) runs the other way: marked, keys out,
// then the count, so a kill before the count leaves the record for the
// next writer to re-key.
// On an index bag (.cdx), see cdx_file.h and cdx_journal.h: one byte locks
// the whole bag; a commit writes a rollback journal "<bag>.jnl" before its
// pages and leaves the header's counter odd until the last page is
// written, so the next lock holder, reader or writer, undoes a commit cut
// short. A bag of a table open exclusively keeps its lock until closed,
// and is rebuilt whole into "<bag>.pack.tmp", renamed over it (a leftover
// work file is removed by the next writable open).
// A shared writer stores the table's count and marks, and the bag header's
// counter and links, through shared mappings of those header bytes, each
// word in one aligned store (and, once it has seen another writer's
// appends, the records it changes near the end of the data through a
// window of the table): a store is in the page cache the moment it
// retires, as a write() is, so the orderings above hold for them too, and
// where two words change the one that makes the change visible goes last
// (the appended mark before the count, the bag's counter after its links).
// A shared append's record is keyed at its flush without the header lock
// (its record lock and the appended mark cover it), so other processes
// append meanwhile: under its bags' locks it keys the record, and then
// moves the appended mark past it and past what the bags vouch for, never
// beyond one past the count it read. An append meanwhile finds the mark at
// or below its new record and leaves it; only a holder of the header lock
// puts the mark back to 0 (a commit or close does, when the mark is past
// the count), and only one keys records of the mark that nobody owns, as a
// writer taking such a record over changes it under that lock. When no
// other writer appended since its previous append, a shared append that
// keys the previous one holds the header lock once for both
// (WorkArea::append_blank): the previous record is keyed and its lock
// given back before the new one is counted. An appender that keys its
// record while an older one still holds the appended mark back notes it in
// each bag, in the commit of its keys (the keyed note, cdx_file.cpp):
// whoever moves the mark on passes it without keying it again.
// Nothing read from a file is trusted across a lock boundary: taking a
// record lock re-reads the record, appending re-reads the count (a bag
// keeps its cached pages only as far as its change log vouches for them).
// Where these rules are kept they are also checked (`assert`): the checked
// build of the engine that CI runs the engine's tests over
// (cmake/zq.cmake) stops at the first write that breaks one; the release
// build compiles the checks out.
#pragma once

#include <cstdint>

#include "xbase/file_lock.h"

namespace dbf {

constexpr int64_t kLockBase = 0x7FFFFFFE00000000LL;
constexpr int64_t kMaxRecords = 0xFFFFFFFFLL;
constexpr int64_t kHeaderLockOffset = kLockBase;
constexpr int64_t kTurnLockOffset = xb::kPresenceLockOffset + 1;
constexpr int64_t record_lock_offset(uint32_t recno) { return kLockBase + recno; }

}  // namespace dbf
