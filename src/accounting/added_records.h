// What an add that writes several tables holds while it runs and takes
// back when a later write fails: used by every add kept all or nothing by
// an intent record (accounts, items, cards).
#pragma once

#include <cstdint>
#include <string>

namespace dbf {
class WorkArea;
}

namespace accounting {

// A table file-locked while an add runs; the lock is given back however
// the add ends.
struct FileLockHold {
  dbf::WorkArea* w = nullptr;
  bool locked = false;
  FileLockHold() = default;
  explicit FileLockHold(dbf::WorkArea* area) : w(area) {}
  FileLockHold(const FileLockHold&) = delete;
  FileLockHold& operator=(const FileLockHold&) = delete;
  ~FileLockHold();
  // False when the lock could not be taken (the user gave up the wait).
  bool lock();
};

// Takes back, last first, the records of `w` past `before` whose `field`
// holds `value` (or nothing: appended, never filled). The add holds the
// file lock, so they are its own and the last ones. False when one stays.
bool take_back_added(dbf::WorkArea& w, uint32_t before, const char* field, const std::string& value);

}  // namespace accounting
