// Company tables as the shared helpers reach them: the path a table-path
// public names (set by the table catalogue), and a table opened for the
// length of one routine.
//
// OpenedTable opens through the table layer's retry loop (NETUSE, reached
// by name: that layer sits above this library) in a new work area and, when
// it goes out of scope, closes the table (releasing its locks) and selects
// the caller's area again, whatever happened in between.
#pragma once

#include <string>

#include "dbf/work_area.h"
#include "xbase/value.h"

namespace common {

// The table the public `var` names; G_CAMINO + `file` while the catalogue
// has not set it.
std::string company_table(const char* var, const char* file);

class OpenedTable {
 public:
  // Opens shared (or exclusively) under `alias` (or a variant of it while
  // the caller holds that alias); ok() tells whether it opened.
  OpenedTable(const std::string& path, const std::string& alias, bool shared = true);
  ~OpenedTable();
  OpenedTable(const OpenedTable&) = delete;
  OpenedTable& operator=(const OpenedTable&) = delete;

  bool ok() const { return area_ != 0; }
  dbf::WorkArea& area() const;

 private:
  int previous_ = 0;
  int area_ = 0;
};

// A field of the area's current record by name; NIL when the table lacks it.
xb::Value field_value(dbf::WorkArea& w, const char* name);
// The same by field index, as field_index gives it (-1: NIL), for loops
// that look the index up once.
xb::Value field_value(dbf::WorkArea& w, int index);
// Writes a field by name (the record must be locked); false when missing.
bool put_field(dbf::WorkArea& w, const char* name, const xb::Value& v);
// Appends a blank record (locked) to a table this program holds alone (a
// work file, a table opened exclusively); throws, to the error handler,
// when the append lock is not had after all.
void append_record(dbf::WorkArea& w);

}  // namespace common
