// The index bags that belong to a table file, for editors that open a
// table the user names (MIDBU): a table written without its bags leaves
// their keys stale, and the options that seek in them miss the records.
//
// A bag belongs to the table when the table catalogue names it (the public
// named after the table, such as ZQDIR, points at this very file, and the
// publics ZQDIRX1 ... ZQDIRX9 name its bags), or when it stands beside the
// table as its own: the same name with ".CDX", or the name followed by
// "X" and a digit (ZQDIRX1.CDX). Only bags that exist are given, each once,
// catalogue first; names are compared without regard to case.
#pragma once

#include <string>
#include <vector>

namespace ui {

std::vector<std::string> table_index_bags(const std::string& table_file);

}  // namespace ui
