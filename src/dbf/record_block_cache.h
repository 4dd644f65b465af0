// The blocks of records an exclusive writable open keeps: nobody else
// writes its file, so a record read once serves every later read, and one
// that holds its writes back changes records in their block until it
// writes them all in a few long writes. A fixed ceiling of blocks, the
// least recently used giving way (its changed records written first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "dbf/dbf_header.h"
#include "dbf/os_file.h"

namespace dbf {

class RecordBlockCache {
 public:
  static constexpr size_t kBlockBytes = 16 * 1024;
  static constexpr size_t kMaxBlocks = 1024;

  // Keeps records of `file`, laid out as `header` says (both outlive it;
  // the header may be replaced, as a PACK does, once clear() ran).
  RecordBlockCache(OsFile& file, const Header& header) : file_(file), header_(header) {}
  RecordBlockCache(const RecordBlockCache&) = delete;
  RecordBlockCache& operator=(const RecordBlockCache&) = delete;

  uint32_t records_per_block() const;
  // The first record of the block that holds `recno`.
  uint32_t block_first(uint32_t recno) const {
    const uint32_t per = records_per_block();
    return (recno - 1) / per * per + 1;
  }

  // Record `recno` of the `on_disk` records the file holds, from its block
  // (read when needed; it is then the most recently used); nullptr when
  // the file does not hold it.
  char* record(uint32_t recno, uint32_t on_disk);
  // Whether a kept block holds `recno` now (a look that reads nothing).
  bool holds(uint32_t recno) const;
  // Puts `image` in place of record `recno` in its block, to be written by
  // write_changed() or when the block gives way; false (nothing kept)
  // when the file does not hold the record.
  bool hold_change(uint32_t recno, uint32_t on_disk, const char* image);
  // Writes the changed records of every block, in record order, a run of
  // changed records (across blocks too) in one write.
  void write_changed();
  // Puts the changed records of the blocks over [first, first+n) onto
  // `images` (n records read from the file).
  void overlay_changed(uint32_t first, std::string& images) const;
  // A record just written to the file: the block that holds it takes it.
  void keep_written(uint32_t recno, const char* image);
  // Forgets the records from `recno` on (the count shrank below them).
  void forget_from(uint32_t recno);
  // Forgets every block (their file is no longer the table's).
  void clear();
  // What the blocks hold, in bytes.
  size_t bytes() const;

 private:
  // A run of records as the file holds them, records first..first+n-1.
  // Records lo..hi-1 (relative to first) may differ from the file's when
  // lo < hi: those between changed ones are as the file holds them.
  struct Block {
    uint32_t first = 0, n = 0;
    uint32_t lo = 0, hi = 0;
    std::string bytes;
    bool changed() const { return lo < hi; }
  };
  uint64_t record_offset(uint32_t recno) const {
    return header_.header_length + static_cast<uint64_t>(recno - 1) * header_.record_length;
  }
  void write_block(Block& b);

  OsFile& file_;
  const Header& header_;
  std::list<Block> blocks_;  // most recently used first; at most kMaxBlocks
  std::unordered_map<uint32_t, std::list<Block>::iterator> at_;  // by first record
  size_t changed_blocks_ = 0;  // blocks with changed records
};

}  // namespace dbf
