// RECDBT: a table's memo file rewritten compactly (only when it is larger
// than 512 bytes): each live record's text in `memo_field` laid out in
// lines of `width` characters (broken after a word), joined by CR LF; the
// other memos as they were; every record in its place with its deletion
// mark, so record numbers stay parallel with the balance files.
//
// The new table and memo file are written whole beside the old ones under
// PACK's work names and renamed into place, the memo file first
// (dbf/table_pack.h): a kill leaves the old pair, or the new memo file and
// a table file that the next open of the table puts in place. The table
// is held alone while it is rewritten.
#pragma once

#include <string>

#include "common/done.h"

namespace inventory {

// `table`: the table's path. Done (and nothing written) when the memo file
// is small or missing; a table in use at another terminal is told and not
// done.
[[nodiscard]] common::Done rewrite_memos(const std::string& table, const std::string& memo_field, int width);

void register_memo_rewrite_functions();

}  // namespace inventory
