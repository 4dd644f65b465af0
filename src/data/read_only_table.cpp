#include "data/read_only_table.h"

#include "common/failure_report.h"
#include "xbase/paths.h"

namespace data {

ReadOnlyTable open_read_only(const std::string& path) {
  ReadOnlyTable r;
  if (!xb::is_file(path)) return r;
  try {
    r.table = dbf::Table::open(path, true, true);
    r.state = ReadOnlyTable::State::Open;
  } catch (const dbf::DbfError& e) {
    r.state = ReadOnlyTable::State::Unreadable;
    r.why = "No se pudo leer " + path + ": " + e.what();
  }
  return r;
}

void tell_if_unreadable(const ReadOnlyTable& t, const char* routine) {
  if (t.state == ReadOnlyTable::State::Unreadable) common::report_failure(routine, t.why, xb::EG_READ);
}

}  // namespace data
