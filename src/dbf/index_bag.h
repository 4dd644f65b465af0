// IndexBag and Tag: the interface between work areas and an index file.
//
// A bag is one index file holding one or more tags (a FoxPro compact CDX
// holds many; an NTX holds one). A tag keeps (key, record number) entries in
// key order, ties broken by record number. Keys are fixed-length byte
// strings compared with memcmp: character keys are the bytes of the value,
// padded with blanks; numeric and date keys are encoded by encode_key() so
// that byte order is value order. A DESCENDING tag walks that order
// backwards. The work area computes each record's key and FOR result from
// the tag's texts through the runtime; the bag only stores entries.
//
// Several processes share a bag: every write takes the bag's own
// operating-system lock (exclusive), and so does every read that needs a
// page from the disk (shared); cached pages are re-read when another
// process changed the file since the last look (cdx_file.h).
// Errors (corrupt or truncated file, I/O failure) throw dbf::DbfError with a
// Spanish message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace dbf {

class DbfError : public std::runtime_error {
 public:
  DbfError(std::string msg, int os_code = 0) : std::runtime_error(std::move(msg)), os_code_(os_code) {}
  int os_code() const { return os_code_; }
 private:
  int os_code_;
};

struct TagInfo {
  std::string name;       // upper case, at most 10 characters
  std::string key_expr;   // as written when the tag was created
  std::string for_expr;   // empty: every record
  char key_type = 'C';    // 'C', 'N' or 'D'
  int key_length = 0;     // bytes of an encoded key
  bool unique = false;
  bool descending = false;
};

// The byte form of a key value for a tag of this type and length. C is the
// value's bytes padded with blanks or cut to `length`; N and D use the
// index format's 8-byte order-preserving encoding.
std::string encode_key(const xb::Value& v, char key_type, int length);
// The inverse, for display and checks.
xb::Value decode_key(std::string_view key, char key_type);

// True for a FOR condition that is exactly "not deleted" (as the program's
// table layer writes it), in any case and spacing.
bool excludes_deleted(std::string_view for_text);

struct Entry {
  std::string key;
  uint32_t recno = 0;
};

class Tag {
 public:
  virtual ~Tag() = default;
  virtual const TagInfo& info() const = 0;

  // Navigation in the tag's order (descending tags already reversed). Each
  // returns nullopt at the end. `after`/`before` take the entry the cursor is
  // on; the entry need not still exist (another process may have removed it).
  virtual std::optional<Entry> first() = 0;
  virtual std::optional<Entry> last() = 0;
  virtual std::optional<Entry> after(const Entry& e) = 0;
  virtual std::optional<Entry> before(const Entry& e) = 0;
  // The first entry whose key starts with or follows `prefix` in the tag's
  // order (a partial key compares on its own length).
  virtual std::optional<Entry> seek(std::string_view prefix) = 0;
  // The last entry whose key starts with `prefix` or precedes it.
  virtual std::optional<Entry> seek_last(std::string_view prefix) = 0;

  // Maintenance. insert() of an existing (key, recno) does nothing; in a
  // UNIQUE tag an insert whose key is already present does nothing.
  virtual void insert(const Entry& e) = 0;
  virtual void remove(const Entry& e) = 0;

  // Entries with lo <= key-prefix <= hi (empty bound: open), and the 1-based
  // position of an entry within that range (0 when absent).
  virtual uint32_t count(std::string_view lo, std::string_view hi) = 0;
  virtual uint32_t position(const Entry& e, std::string_view lo, std::string_view hi) = 0;
  // The entry at 1-based position `n` within that range in the tag's
  // order; nullopt when there is none, or when the bag cannot find it
  // without walking (the default), and the caller walks instead.
  virtual std::optional<Entry> nth(std::string_view lo, std::string_view hi, uint32_t n);
  // Whether the tag holds exactly the entry (key padded to the tag's
  // length, as keys are).
  virtual bool holds(const Entry& e);

  // Corrects the key type the bag guessed for a tag of a file that does not
  // record it (only the key's expression, evaluated by the work area, tells
  // text from numbers for 8-byte keys). 'C', 'N' or 'D'.
  virtual void set_key_type(char /*key_type*/) {}
};

// Keeps a bag locked across several calls; see IndexBag::hold().
class BagHold {
 public:
  // Destroyed without commit(), a write hold drops the changes made under it.
  virtual ~BagHold() = default;
  // Writes the changes made under the hold, all at once.
  virtual void commit() = 0;
};

class IndexBag {
 public:
  virtual ~IndexBag() = default;
  virtual const std::string& path() const = 0;
  virtual int tag_count() = 0;
  virtual Tag* tag(int index) = 0;  // 0-based, in the bag's order
  virtual Tag* tag(std::string_view name) = 0;  // case-insensitive; nullptr when absent
  // Creates (or replaces) a tag from entries already sorted in key order
  // (ascending, ties by record number; the bag reverses DESCENDING itself).
  virtual Tag* create_tag(const TagInfo& info, const std::vector<Entry>& sorted_entries) = 0;
  virtual void remove_tag(std::string_view name) = 0;
  // Writes everything to disk.
  virtual void flush() = 0;
  // A stamp that differs whenever anyone (this or another process) wrote
  // to the bag since it was last taken: a caller may keep answers (a key
  // count, a position) while the stamp stays the same.
  virtual uint64_t change_stamp() { return 0; }
  // Takes the bag's lock (exclusive when `write`) until the hold is
  // destroyed, so that several calls (a record's changes to every tag) see
  // one state and, for a write hold, reach the disk together on commit().
  // Calls made meanwhile work as usual; a write call under a read hold
  // raises. nullptr when the bag has nothing to hold.
  virtual std::unique_ptr<BagHold> hold(bool /*write*/) { return nullptr; }
  // The table this bag serves is open exclusively, so no other process
  // changes the bag: it takes its lock once and keeps it, with its cached
  // pages, until it is closed. Its writes then keep their changed pages in
  // memory until write_back() (or flush(), or close) writes them, all at
  // once, or until they pass a ceiling.
  virtual void keep_locked() {}
  // Writes the pages held back since the last write, without a sync.
  virtual void write_back() {}
  // The table is open shared and this process holds its file lock, so no
  // other process writes the bag: writes keep their changed pages in memory
  // (the lock is still taken per call, readers see the bag as it was) until
  // write_back(). held_lost() is true when pages held since hold_back(true)
  // were dropped (a failed write): the caller repairs those records' keys.
  // held_pages() is how many pages are held now.
  virtual void hold_back(bool /*on*/) {}
  virtual bool held_lost() const { return false; }
  virtual size_t held_pages() const { return 0; }
  // Under a write hold of a shared open: the bag notes, in the commit that
  // writes them, that the appender of record `recno` put in its keys (the
  // table's appended mark, `mark`, is at or before it); keyed_noted()
  // tells whether such a note stands for `recno`, so that others settling
  // the appended mark need not set that record's keys again. A bag without
  // notes notes nothing and answers false: the keys are then set again,
  // which changes nothing.
  virtual void note_keyed(uint32_t /*recno*/, uint32_t /*mark*/) {}
  virtual bool keyed_noted(uint32_t /*recno*/) { return false; }
  // Under a write hold: the commit clears every note (a record taken back,
  // whose number the next append takes again).
  virtual void forget_keyed_notes() {}
};

// Opens an existing CDX (or NTX, read support) bag; creates an empty CDX
// when `create` is set and the file does not exist.
std::unique_ptr<IndexBag> open_index_bag(const std::string& path, bool read_only, bool create = false);

}  // namespace dbf
