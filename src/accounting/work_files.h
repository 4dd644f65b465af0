// The terminal's own work tables in the company folder: G_CAMINO + the
// terminal folder (USER) + the file name. The folder is made when missing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbf/work_area.h"

namespace accounting {

// The resolved path of `name` in the terminal folder.
std::string terminal_file(const std::string& name);

// Erases a work table and its memo file; a file that is not there is no
// fault.
void remove_work_table(const std::string& path);

// Appends records of `from` to the work table `to`, the fields they share
// matched by name once for the whole loop. Rows are written without the
// sync of a commit: a work table is rebuilt after a crash anyway, and the
// caller's one commit after the last row makes them durable enough.
class RowCopier {
 public:
  RowCopier(dbf::WorkArea& from, dbf::WorkArea& to);
  void append_current();

 private:
  dbf::WorkArea& from_;
  dbf::WorkArea& to_;
  std::vector<std::pair<int, int>> shared_;
};

// A tick list of chosen records of `from`: the terminal's table `name` with
// the fields of `from` plus SEL (L1, unticked) and REGISTRO (N7, the record
// in `from`), one row per record of `records` in that order, opened
// exclusively under `alias` and selected. `from` keeps its position.
// Throws dbf::DbfError when the table cannot be made.
dbf::WorkArea& open_pick_table(dbf::WorkArea& from, const std::vector<uint32_t>& records, const std::string& name,
                               const std::string& alias);
// The tick list closed and its table erased.
void drop_pick_table(const std::string& name, const std::string& alias);

}  // namespace accounting
