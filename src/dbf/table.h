// Table: one open DBF file (with its memo file), shared between processes.
//
// The lock regions and the write-ordering invariants are in lock_scheme.h.
// A Table caches only its header's structure (which never changes while
// anyone has the file open); the record count is re-read from the file
// whenever a caller may need another process's appends (refresh_count()),
// and always under the header lock when appending. Records are read from
// the file on every read_record() call: nothing is cached across a lock.
//
// Errors: a file that cannot be opened, or is corrupt or truncated, throws
// DbfError; a table held by another process in a conflicting mode throws
// DbfError with os_code() == kSharingViolation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dbf/dbf_header.h"
#include "dbf/memo_file.h"
#include "dbf/os_file.h"

namespace dbf {

constexpr int kSharingViolation = 32;
// Header bytes 16-19 (reserved in the published layouts, zero in files
// other programs write): the record whose keys a writer is changing, 0
// when none.
constexpr uint64_t kKeysMarkOffset = 16;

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
  bool read_record(uint32_t recno, std::string& image);
  // Reads up to `count` records from `first` into `images` (back to back);
  // returns how many whole records were there.
  uint32_t read_records(uint32_t first, uint32_t count, std::string& images);
  void write_record(uint32_t recno, const std::string& image);
  // Keyed writes: a record write together with its index keys runs under
  // the header lock behind a mark naming the record (KeysMark); a writer
  // that dies or fails in between leaves the mark, and the next keyed
  // writer first sets that record's keys right with `repair` (given the
  // record number; it finds and fixes whatever keys the record has).
  using KeyRepair = std::function<void(uint32_t)>;
  class KeysMark {
   public:
    // Takes the header lock and repairs a record a dead writer left marked.
    KeysMark(Table& t, const KeyRepair& repair);
    ~KeysMark();
    KeysMark(const KeysMark&) = delete;
    KeysMark& operator=(const KeysMark&) = delete;
    void mark(uint32_t recno);  // before the record is written
    void done();                // after its keys are written
   private:
    Table& t_;
  };

  // The record a keyed writer has marked (0: none), read from the file.
  uint32_t keys_mark();

  // Appends `image` under the header lock and locks the new record. Returns
  // the new record number, or 0 when the lock could not be had (another
  // process holds the file lock). With `index`, the new record's keys are
  // added (index(n)) as a keyed write inside the same lock. Throws DbfError
  // when a write fails, with the record left out of the count.
  uint32_t append(const std::string& image, const std::function<void(uint32_t)>& index = {},
                  const KeyRepair& repair = {});
  // Takes back the last record, `recno`, that this process appended and
  // still holds under the file lock (or in an exclusive open): with
  // `unindex` its keys leave the indexes first, as a keyed write, then the
  // count and the file shrink. Killed in between, the record stays and the
  // next keyed writer puts its keys back. False (nothing changed) when
  // `recno` is not the last record.
  bool drop_last(uint32_t recno, const std::function<void(uint32_t)>& unindex = {},
                 const KeyRepair& repair = {});

  // Locks: each a non-blocking try. See lock_scheme.h.
  bool lock_record(uint32_t recno);
  void unlock_record(uint32_t recno);
  bool lock_file();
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
  void write_keys_mark(uint32_t recno);
  void write_count(uint32_t n);
  void take_presence(OsFile& f, bool shared);

  std::string path_;
  OsFile file_;
  Header header_;
  std::unique_ptr<MemoFile> memo_;
  uint32_t count_ = 0;
  bool shared_ = true;
  bool read_only_ = false;
  bool dirty_date_ = false;
  bool file_locked_ = false;
  std::set<uint32_t> locks_;
};

// Called by Table::open between opening a table's file and locking it;
// tests set it to run a PACK in that gap.
extern std::function<void(const std::string&)> open_race_hook;

// Called between a record reaching the table and its keys (appends and
// updates); tests set it to kill a writer there.
extern std::function<void()> keys_hook;

// PACK's work file for a table or memo file.
std::string pack_work_path(const std::string& path);
// Completes or undoes a PACK that a crash interrupted at `path` (nothing to
// do in the usual case); leaves files that someone holds alone.
void finish_interrupted_pack(const std::string& path);

// The memo file name that belongs to a table path (same stem, .fpt or .dbt,
// keeping the case style of the extension).
std::string memo_path_for(const std::string& dbf_path, MemoKind kind);

}  // namespace dbf
