// The files an inventory run rewrites whole (a period's balances, the item
// master's prices): held by the run alone while it works, and replaced
// whole, so that a kill or a full disk leaves the old file or the new one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_header.h"
#include "dbf/os_file.h"
#include "dbf/table.h"

namespace inventory {

struct HeldFile {
  std::unique_ptr<dbf::Table> table;  // open for this process alone
  bool in_use = false;                // another terminal has it open
};
// Opens the table at `path` for this run alone. A failure other than
// another terminal's use throws dbf::DbfError.
HeldFile hold_alone(const std::string& path);

// A copy of a table's file under a work name beside it (data/new_tables.h),
// changed record by record and then renamed over the file. Fields in no
// index key, deletion marks and record numbers are what the callers change:
// the bags stay right, except those named to put_in_place. The memo file is
// not copied: a changed record keeps its memo blocks.
class WholeFileCopy {
 public:
  explicit WholeFileCopy(dbf::Table& source);
  ~WholeFileCopy();  // removes the work file unless it was put in place
  WholeFileCopy(const WholeFileCopy&) = delete;
  WholeFileCopy& operator=(const WholeFileCopy&) = delete;

  const dbf::Header& header() const { return header_; }
  uint32_t count() const { return count_; }
  // Record `recno` (1-based) of the copy; one past the count appends.
  void write_record(uint32_t recno, const std::string& image);
  // Syncs the copy, erases `stale_bags`, renames the copy over the file.
  void put_in_place(const std::vector<std::string>& stale_bags = {});

 private:
  std::string path_, work_;
  dbf::Header header_;
  dbf::OsFile file_;
  uint32_t count_ = 0;
  bool grown_ = false;
  bool placed_ = false;
};

}  // namespace inventory
