// Table: one open DBF file (with its memo file), shared between processes.
//
// The lock regions and the write-ordering invariants are in lock_scheme.h.
// A Table caches only its header's structure (which never changes while
// anyone has the file open); the record count is re-read from the file
// whenever a caller may need another process's appends (refresh_count()),
// and always under the header lock when appending. A shared open reads its
// records from the file on every read_record() call: nothing is cached
// across a lock. An exclusive writable open has the file to itself: it
// keeps a few blocks of records read from the file (a fixed ceiling, the
// least recently used block giving way) and every write of its own goes to
// the file and to the block that holds the record. One that holds its
// writes back (hold_back_appends()) serves its appended records from memory
// too, and writes a changed record only into its block, marked changed,
// until write_tail() (a changed block giving way is written first).
//
// Its parts: reading and writing records (table_records.cpp), the kept
// blocks (RecordBlockCache), the keys and appended marks with the header
// lock (table_marks.cpp) and PACK's copy (table_pack.h).
//
// Errors: a file that cannot be opened, or is corrupt or truncated, throws
// DbfError; a table held by another process in a conflicting mode throws
// DbfError with os_code() == kSharingViolation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dbf/dbf_header.h"
#include "dbf/memo_file.h"
#include "dbf/os_file.h"
#include "dbf/record_block_cache.h"
#include "dbf/shared_map.h"

namespace dbf {

constexpr int kSharingViolation = 32;
// Header bytes 16-23 (reserved in the published layouts, zero in files
// other programs write): the records whose keys a writer is changing, as
// the first (0 when none) and the last (0: only the first; 0xFFFFFFFF:
// every record from the first on).
constexpr uint64_t kKeysMarkOffset = 16;
constexpr uint32_t kMarkThroughEnd = 0xFFFFFFFFu;
// Header bytes 24-27 (reserved likewise): the appended mark, the first
// record a shared append counted before its keys (0, or past the count,
// when none). Each record from it to the count is either still owned by
// its appender (who holds its record lock and keys it at its flush) or
// has no keys or exactly those of its contents, so setting it right is
// only adding them.
constexpr uint64_t kAppendedMarkOffset = 24;
// As `last` of a KeyRepair: record `first` is one of the appended mark's.
constexpr uint32_t kAppendedRecord = 0xFFFFFFFEu;

class Table {
 public:
  // Opens `path` (the memo file beside it when the header says there is
  // one). shared=false asks for exclusive use.
  static std::unique_ptr<Table> open(const std::string& path, bool shared, bool read_only);
  // Creates a table from field rows (replacing any file of that name) with
  // its memo file when a field is M. The new table is not left open.
  static void create(const std::string& path, const std::vector<FieldDesc>& fields);

  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& path() const { return path_; }
  const Header& header() const { return header_; }
  const std::vector<FieldDesc>& fields() const { return header_.fields; }
  bool shared() const { return shared_; }
  bool read_only() const { return read_only_; }
  MemoFile* memo() { return memo_.get(); }

  // The record count as last read, and re-read from the file header.
  uint32_t record_count() const { return count_; }
  uint32_t refresh_count();

  // A blank record image (not deleted, every field blank).
  std::string blank_record() const;
  // Reads record `recno` (1-based) into `image`; false when it lies past the
  // end of the file (another process's count may be newer than the data we
  // see only if that process died before writing it).
  [[nodiscard]] bool read_record(uint32_t recno, std::string& image);
  // Reads up to `count` records from `first` into `images` (back to back);
  // returns how many whole records were there.
  uint32_t read_records(uint32_t first, uint32_t count, std::string& images);
  // read_record() of one record alone: a kept block that holds it serves
  // it, else the record is read from the file without its block (a seek's
  // look at the record it found).
  bool read_one_record(uint32_t recno, std::string& image);
  // Shared opens: waits until no keyed writer of another process is
  // between a record and its keys (the header lock, held for that moment).
  void await_keyed_writers();
  void write_record(uint32_t recno, const std::string& image);
  // Exclusive writable opens keep at most kMaxKeptBlocks blocks of about
  // kKeptBlockBytes of records each; kept_bytes() is what they hold now.
  static constexpr size_t kKeptBlockBytes = RecordBlockCache::kBlockBytes;
  static constexpr size_t kMaxKeptBlocks = RecordBlockCache::kMaxBlocks;
  size_t kept_bytes() const { return kept_.bytes(); }
  // Keyed writes: a record write together with its index keys runs under
  // the header lock behind a mark naming the record (KeysMark); a writer
  // that dies or fails in between leaves the mark, and the next keyed
  // writer first sets the marked records' keys right with `repair` (given
  // the first and last record numbers, the last within the count; it finds
  // and fixes whatever keys those records have).
  //
  // A table open exclusively has no one to wait for: its keyed writes take
  // no lock, and its bags hold their changed pages back until written
  // (IndexBag::write_back). Its mark covers every record changed since the
  // last write-back, is written only when that range grows, and is cleared
  // by keys_written_back() once the bags have written their pages.
  using KeyRepair = std::function<void(uint32_t first, uint32_t last)>;
  class KeysMark {
   public:
    // Takes the header lock and repairs records a dead writer left marked;
    // and, unless the caller settles the appended mark itself under its
    // bags' locks (appended_to_settle), the appended records nobody owns.
    enum class Appended { Settle, LeftToCaller };
    KeysMark(Table& t, const KeyRepair& repair, Appended appended = Appended::Settle);
    ~KeysMark();
    KeysMark(const KeysMark&) = delete;
    KeysMark& operator=(const KeysMark&) = delete;
    void mark(uint32_t recno);  // before the record is written
    void done();                // after its keys are written
   private:
    Table& t_;
    bool locked_ = false;  // holds the header lock
  };

  // Shared opens: holds the header lock across a flush and the append
  // after it; the KeysMark and append_keys_later() inside take no lock
  // calls of their own. Nothing else changes: each still reads the count
  // and the marks and repairs what a dead writer left, in its turn. A
  // write of the last record meanwhile carries the blank record the append
  // counts next (past the count until then).
  class HeaderHold {
   public:
    explicit HeaderHold(Table& t);
    ~HeaderHold();
    // As Table::unlock_all(), but the record locks go with the header lock
    // when the hold ends, in one call: all but one taken after this (an
    // append's, which is the last record, so every other one lies below
    // it and the header's byte just before them).
    void give_back_records();
    HeaderHold(const HeaderHold&) = delete;
    HeaderHold& operator=(const HeaderHold&) = delete;
   private:
    Table& t_;
    bool locked_ = false;
    bool records_too_ = false;
    uint32_t released_high_ = 0;  // the highest record lock given back
  };

  // The first record a keyed writer has marked (0: none), read from the file.
  uint32_t keys_mark();
  // Read-only opens, which cannot set keys right: the records whose keys
  // the tags may lack or hold wrongly, from the first to the last (the
  // keys mark's, and the appended mark's to the count); {0, 0} when none.
  std::pair<uint32_t, uint32_t> unrepaired_records();
  // Shared opens: true when the appended mark names a record no other
  // process owns (its appender died, or finished before the mark moved on),
  // so an ordered read must first have it keyed (a KeysMark does that).
  bool appended_unowned();
  // Shared writable opens: the appended mark as the file holds it (0, or
  // past the count: none). Every record below it has its keys (a keys mark
  // aside).
  uint32_t appended_mark() { return shared_ && !read_only_ ? read_appended_mark() : 0; }
  // Exclusive opens: the bags have written every held-back page, so the
  // mark can go; forget_keys_state() after a keyed write failed (its bags
  // dropped what they held), so the next keyed write repairs the marked
  // records from the file's mark.
  void keys_written_back();
  void forget_keys_state() { mark_known_ = false; }

  // Exclusive opens of a work area: appended records stay in memory (read
  // and rewritten there) until write_tail(), which writes the changed
  // records of the kept blocks (each run of them in one write), then the
  // appended ones and the count that makes them visible; a close writes
  // them too. Keyed writes mark the records first, so keys a bag writes
  // before them are set right by the repair should the process die in
  // between: the repair reads whatever the file holds.
  void hold_back_appends() { hold_appends_ = !read_only_; }
  void write_tail();

  // Shared opens under the file lock: no other description can append or
  // lock a record, so the open holds its appended records back as an
  // exclusive one does, from begin_hold() (which takes the header lock for
  // a moment and repairs what a dead writer left marked) until the work
  // area writes them back: write_tail() takes the header lock, writes the
  // records, then the count with the mark over them in one write, and
  // keeps the lock; the bags write their pages; end_hold(true) clears the
  // mark and gives the lock back. end_hold(false) (a write failed) drops
  // the held records, as a failed append's is, putting the count back as
  // it was before the hold if it was written; keep_mark leaves the mark
  // over them for the next writer to drop keys some bags wrote. Other
  // processes see the table as before the hold until the count is written.
  void begin_hold(const KeyRepair& repair);
  void end_hold(bool keys_written, bool keep_mark = false);
  bool holding() const { return holding_; }
  // The first record the hold has marked (0: none yet).
  uint32_t held_mark() const { return holding_ ? mark_.first : 0; }
  bool held(uint32_t recno) const { return in_tail(recno); }
  // The first record held back (0: none).
  uint32_t first_held() const { return tail_.empty() ? 0 : tail_first_; }
  size_t held_bytes() const { return tail_.size(); }

  // Appends `image` under the header lock and locks the new record. Returns
  // the new record number, or 0 when the lock could not be had (another
  // process holds the file lock). With `index`, the new record's keys are
  // added (index(n)) as a keyed write inside the same lock. Throws DbfError
  // when a write fails, with the record left out of the count.
  uint32_t append(const std::string& image, const std::function<void(uint32_t)>& index = {},
                  const KeyRepair& repair = {});
  // Shared opens outside a hold: appends `image` under the header lock and
  // locks the new record, which the appended mark covers (written with the
  // count, in one write) until its keys are in: the caller adds them at
  // its flush and then calls appended_keyed(). Keys of no record are
  // touched here. Returns 0 when the record lock could not be had; throws
  // DbfError when a write fails, with the count as it was.
  uint32_t append_keys_later(const std::string& image, const KeyRepair& repair);
  // Records of the appended mark besides `own` that the mark may pass,
  // from the mark up to the first one another process still owns and
  // `noted` does not vouch for (at most a bounded number): those `noted`
  // vouches for (their appender noted in every bag that their keys are
  // in) as they are; under a KeysMark, the others, nobody's now, for the
  // caller to set their keys. Without the header lock (a shared append's
  // flush, flushes_unlocked()) nobody else's record is keyed here: a writer
  // taking one over changes it under the header lock, so the scan ends at
  // the first one `noted` does not vouch for and names it in `stopped_at`;
  // once the bags are given back, appended_stuck_at() says whether a
  // KeysMark must settle it. The caller holds the bags' write locks and
  // adds the keys before appended_keyed(own, passed).
  struct Settle {
    std::vector<uint32_t> passed;  // in record order
    std::vector<uint32_t> to_key;  // of those, the ones whose keys go in again
    uint32_t stopped_at = 0;       // unlocked scan: the record it ended at
  };
  Settle appended_to_settle(uint32_t own, const std::function<bool(uint32_t)>& noted);
  // After an unlocked flush whose scan ended at record `r`: true when the
  // appended mark still stands there and nobody holds `r` (its appender
  // died, or finished without noting its keys), so a KeysMark must key it.
  bool appended_stuck_at(uint32_t r);
  // After the commit of the flush that keyed them: `own` and `passed`
  // have their keys, and the appended mark moves past them. Under the
  // header lock a mark past the count becomes 0 (nothing appended waits);
  // without it the mark stops one past the count this open knows, since
  // an append meanwhile, which finds the mark below its record, leaves it
  // as it is (settle_spent_appended_mark() puts 0 there later).
  void appended_keyed(uint32_t own, const std::vector<uint32_t>& passed);
  // A shared append's flush keys its record without the header lock: the
  // record is its appender's (its lock), and the appended mark covers it
  // until its keys are in. False under the file lock or a hold (which
  // write everything under the header lock) and inside a header hold.
  bool flushes_unlocked() const { return shared_ && !read_only_ && !holding_ && !file_locked_ && header_depth_ == 0; }
  // Whether the last append found the count moved by another writer since
  // this open's append before it (a header hold across a flush and the
  // next append then keeps them waiting longer than it saves).
  bool others_appending() const { return others_appending_; }
  // At a commit or close of a shared writable open: an appended mark past
  // the count (left by unlocked flushes, or by an append that died before
  // its count) goes back to 0 under a moment of the header lock, if that
  // is free, so a table at rest names no appended record.
  void settle_spent_appended_mark();

  // Takes back the last record, `recno`, that this process appended and
  // still holds under the file lock, or by its record lock, or in an
  // exclusive open: with
  // `unindex` its keys leave the indexes first, as a keyed write, then the
  // count and the file shrink. Killed in between, the record stays and the
  // next keyed writer puts its keys back. False (nothing changed) when
  // `recno` is not the last record.
  [[nodiscard]] bool drop_last(uint32_t recno, const std::function<void(uint32_t)>& unindex = {},
                 const KeyRepair& repair = {});

  // Makes this open's writes to the table and its memo file durable (a
  // disk flush of each file it wrote since the last one): DBCOMMIT and
  // closing a table.
  void sync();

  // Locks: each a non-blocking try. See lock_scheme.h.
  [[nodiscard]] bool lock_record(uint32_t recno);
  void unlock_record(uint32_t recno);
  [[nodiscard]] bool lock_file();
  void unlock_all();
  bool record_locked(uint32_t recno) const;
  bool file_locked() const { return file_locked_; }
  std::vector<uint32_t> locked_records() const { return {locks_.begin(), locks_.end()}; }

  // Exclusive only. pack() writes the records not marked deleted to a new
  // file, and their memos to a new memo file, that replace the table and
  // its memo file by rename (a crash leaves the old pair whole or the new
  // pair for the next open to finish); zap() empties the table and its memo
  // file.
  void pack();
  void zap();

  // Marks the header's date as today; written with the next count update or
  // at close.
  void touch() { dirty_date_ = true; }
  void flush_header();

 private:
  Table() = default;
  uint64_t record_offset(uint32_t recno) const {
    return header_.header_length + static_cast<uint64_t>(recno - 1) * header_.record_length;
  }
  void open_memo(bool shared, bool read_only);
  struct MarkRange {
    uint32_t first = 0, last = 0;
  };
  // Every record's keys to be set right (after a pack or a zap, until the
  // bags are rebuilt).
  static constexpr MarkRange kWholeTable{1, kMarkThroughEnd};
  MarkRange read_mark();
  // Shared opens: true when the header, mapped shared, shows no keys mark.
  // Another process's mark shows in the mapping at once, so the usual look
  // (no mark) costs no system call; false also when there is no mapping
  // (the caller then reads the file).
  bool no_mark_mapped();
  // Shared opens: the 4 bytes at `offset` (within the first 28) from the
  // header mapped shared; false when there is no mapping.
  bool mapped_u32(uint64_t offset, uint32_t& v);
  // Shared writable opens: stores the 4 bytes at `offset` (within the
  // first 28) through the mapped header, in one aligned store; false when
  // there is no mapping.
  bool store_mapped_u32(uint64_t offset, uint32_t v);
  // Shared opens: whether the file holds the byte at `offset`, told
  // through a mapping of the file near it when that byte is not zero (past
  // the end of a file a mapping shows zeros or nothing); false when it
  // cannot tell without asking for the file's size.
  bool holds_byte_at(uint64_t offset);
  // Shared writable opens: a record within the count stored through that
  // window when the window covers it (near the end of the data, where
  // appends land), in one copy that is in the page cache once it retires,
  // as a write() is; false when the window cannot take it (it is then
  // written).
  bool store_record_mapped(uint32_t recno, const std::string& image);
  // Writes the 4 bytes at `offset` (within the first 28): through the
  // mapping when there is one, else to the file.
  void write_header_u32(uint64_t offset, uint32_t v);
  void write_keys_mark(MarkRange m);
  // Under the header lock (or in an exclusive open): keys the records of
  // the appended mark `from` that nobody else owns, up to the first one
  // someone does, and writes the mark that is left. Returns it.
  uint32_t settle_appended(uint32_t from, const KeyRepair& repair);
  // The appended mark as the file holds it, and its writing.
  uint32_t read_appended_mark();
  void write_appended_mark(uint32_t first);
  // Takes the header lock unless a KeysMark or HeaderHold already holds it.
  void enter_header();
  // Header bytes 4-27 (the count, the mark, the appended mark).
  std::string read_count_and_marks();
  bool owned_by_other(uint32_t recno);
  // Exclusive opens: widens the held mark to cover `recno`; true when the
  // file's mark must be rewritten.
  bool widen_mark(uint32_t recno);
  void repair_marked(MarkRange m, const KeyRepair& repair);
  uint32_t append_held(const std::string& image, KeysMark* keyed, const std::function<void(uint32_t)>& index);
  bool in_tail(uint32_t recno) const { return !tail_.empty() && recno >= tail_first_ && recno <= count_; }
  // The records the file holds (those before the held-back ones).
  uint32_t on_disk_count() const { return tail_.empty() ? count_ : tail_first_ - 1; }
  // Exclusive writable opens: record `recno` from a kept block (reading its
  // block when needed), or nullptr when the open keeps none or the record
  // is not on disk.
  char* kept_record(uint32_t recno);
  // Exclusive opens that hold their writes back (the only ones with
  // changed blocks).
  bool holds_writes() const { return hold_appends_ && !shared_; }
  // Validates and takes a record count read from the header. Unchecked,
  // the count is taken as it is and checked at the next checked take.
  uint32_t take_count(uint32_t n, bool checked = true);
  void write_count(uint32_t n);
  // Writes the count and the held mark, each in its own write, the mark
  // first when it is set and last when it is cleared.
  void write_count_and_mark(uint32_t n, MarkRange m);
  void take_presence(OsFile& f, bool shared);

  std::string path_;
  OsFile file_;
  Header header_;
  std::unique_ptr<MemoFile> memo_;
  uint32_t count_ = 0;
  bool count_unchecked_ = false;  // count_ was taken without a size check
  bool others_appending_ = false;   // the last append found another's before it
  char head_[24] = {};  // header bytes 0-23 as last read or written
  SharedMap head_map_;  // shared opens: the header's first bytes, mapped shared
  bool head_map_tried_ = false;
  SharedMap data_map_;  // shared opens: a window of the file (holds_byte_at, store_record_mapped)
  bool data_map_refused_ = false;
  SharedMap records_map_;  // read_one_record(): the records, mapped for reading
  bool records_map_refused_ = false;
  bool hold_appends_ = false;
  std::string tail_;        // records tail_first_..count_, not yet written
  uint32_t tail_first_ = 0;
  RecordBlockCache kept_{file_, header_};  // exclusive writable opens
  MarkRange mark_;      // exclusive opens: the mark the file holds
  bool mark_known_ = false;
  bool shared_ = true;
  bool read_only_ = false;
  bool opened_ = false;  // open() finished: a refused open writes nothing at close
  // Exclusive read-only opens: unrepaired_records(), read once (nobody writes).
  std::optional<std::pair<uint32_t, uint32_t>> unrepaired_;
  bool dirty_date_ = false;
  bool file_locked_ = false;
  bool holding_ = false;      // begin_hold() .. end_hold()
  bool header_held_ = false;  // write_tail() of a hold took the header lock
  int header_depth_ = 0;      // KeysMark/HeaderHold holding the header lock
  bool blank_follows_ = false;  // HeaderHold: an append comes next
  uint32_t blank_written_ = 0;  // a blank record written past the count for it
  std::string append_out_;      // write_record(): a record and the blank after it
  // Under the header lock: a record another process was seen to own. Its
  // owner keys it and moves the mark only under this lock, so it counts
  // as owned until the lock goes (one that died meanwhile is settled by
  // the next look, as if it had died a moment later).
  uint32_t owned_seen_ = 0;
  uint32_t hold_count_ = 0;   // the count when the hold began
  std::set<uint32_t> locks_;
};

// The memo file name that belongs to a table path (same stem, .fpt or .dbt,
// keeping the case style of the extension).
std::string memo_path_for(const std::string& dbf_path, MemoKind kind);

}  // namespace dbf
