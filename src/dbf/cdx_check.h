// Index checker: is an index file well formed, and does a tag hold exactly
// the entries it should. Used by `zqtool dbf check` and by tests after
// random maintenance.
//
// check_index_file() opens the file read-only and, under the bag's shared
// lock, verifies for a CDX: the headers, the tag directory and every tag's
// B-tree (pages inside the file and used once, every level chained left to
// right, all leaves at one depth, entries in strict (key, record) order,
// each interior entry equal to the last entry of its child, no empty node
// but the root, no repeated key in a UNIQUE tag) and the free-page list
// (no cycle, no page that a tree uses). Pages that nothing references are
// reported as notes (a write cut short leaves them; they are harmless). For
// an NTX it reads the whole order and checks it is sorted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dbf/index_bag.h"

namespace dbf {

struct IndexCheck {
  std::vector<std::string> problems;  // empty when the file is well formed
  std::vector<std::string> notes;
  std::map<std::string, uint64_t> tag_counts;  // entries per tag
  std::map<std::string, uint64_t> tag_pages;   // node pages per tag
  bool ok() const { return problems.empty(); }
};

// A CDX bag's lock is held by any exclusive open of its table for as long
// as it is open: the check waits `lock_wait_ms` for it and then reports the
// index as in use instead of waiting on.
constexpr int kCheckLockWaitMs = 3000;
IndexCheck check_index_file(const std::string& path, int lock_wait_ms = kCheckLockWaitMs);

// Differences between the tag's walk and exactly `expected` (given in any
// order: the tag's order is derived from it, ties by record number, reversed
// for DESCENDING, only the first of equal keys kept for UNIQUE). Keys are
// padded to the tag's length. Empty when they agree.
std::vector<std::string> compare_tag_contents(Tag& tag, std::vector<Entry> expected);

}  // namespace dbf
