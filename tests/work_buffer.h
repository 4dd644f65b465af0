// The terminal's work table of a commercial document (alias BUFFER), made
// again empty with the fields of the company's pending lines, as the
// document loop leaves it for a new document.
#pragma once

#include <string>

#include "accounting/work_files.h"
#include "dbf/table.h"
#include "dbf/workareas.h"

namespace worktest {

// Closes BUFFER, creates ZQWO1GES.DBF afresh with the fields of
// `pending_lines` and opens it as BUFFER in a free area; the area selected
// before stays selected.
inline dbf::WorkArea& fresh_work_buffer(const std::string& pending_lines) {
  dbf::WorkAreas& w = dbf::workareas();
  if (const int n = w.find_alias("BUFFER")) w.close(n);
  const std::string path = accounting::terminal_file("ZQWO1GES.DBF");
  accounting::remove_work_table(path);
  dbf::Table::create(path, dbf::Table::open(pending_lines, true, true)->fields());
  const int previous = w.selected();
  w.select(0);
  dbf::WorkArea& b = w.open(path, "BUFFER", {true, false, false});
  w.select(previous);
  return b;
}

}  // namespace worktest
