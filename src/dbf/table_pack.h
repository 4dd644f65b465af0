// PACK's copy of a table: the records not marked deleted, and their memos,
// written to work files beside the table's, that replace the table's files
// by rename. A crash leaves the old pair whole, or the new pair for the
// next open to finish (finish_interrupted_pack).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dbf/memo_file.h"
#include "dbf/os_file.h"

namespace dbf {

class Table;

// The files a PACK put in place of a table's: open, locked as the table's
// were, and named as they are.
struct PackedFiles {
  OsFile table;
  std::unique_ptr<MemoFile> memo;  // none when the table has no memo file
  uint32_t count = 0;              // the records kept
  std::string header;              // the new table's header bytes
};

// Copies the records of `t` not marked deleted (read through
// Table::read_record, so held-back records go too) to work files, with
// `header` (the table's header bytes) carrying the new count and a keys
// mark over every record, syncs them and renames them over the table's
// files, the memo file first. `take_presence` locks each new file as the
// table's open holds its own. Throws DbfError, with the work files
// removed, when a write or the rename of the memo file fails.
PackedFiles pack_table(Table& t, std::string header, const std::function<void(OsFile&)>& take_presence);

// PACK's work file for a table or memo file.
std::string pack_work_path(const std::string& path);
// Completes or undoes a PACK that a crash interrupted at `path` (nothing to
// do in the usual case); leaves files that someone holds alone.
void finish_interrupted_pack(const std::string& path);

}  // namespace dbf
