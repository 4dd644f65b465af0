/*
 * Holds a file lock through an add and takes back its appended records when a later write fails.
 * FileLockHold takes the lock with the table selected and gives it back in its destructor;
 * take_back_added walks from the last record down to `before`, dropping each record that is blank
 * or holds the add's value.
 */
#include "accounting/added_records.h"

#include <exception>

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "xbase/std_strings.h"

namespace accounting {

FileLockHold::~FileLockHold() {
  try {
    if (locked && w) w->unlock_all();
  } catch (...) {
    // Only giving the lock back; the add's own outcome is already told.
  }
}

bool FileLockHold::lock() {
  dbf::AreaSelect here(dbf::workareas(), w->number());
  locked = runner::LOCKF();
  return locked;
}

bool take_back_added(dbf::WorkArea& w, uint32_t before, const char* field, const std::string& value) {
  dbf::AreaSelect here(dbf::workareas(), w.number());
  try {
    for (uint32_t r = w.record_count(); r > before; --r) {
      w.go_to(r);
      const std::string v = xb::alltrim_text(common::field_value(w, field).s());
      if ((!v.empty() && v != value) || !w.drop_last_record(r)) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace accounting
