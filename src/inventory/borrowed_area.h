// A table a routine reads under the alias the area's routines use: the area
// already open under that alias (its order and record are given back after),
// or, when none is, the table opened for the routine and closed after it.
//
// A dialog that shows stock is called with its tables open (a voucher, an
// invoice) or from a screen that has only the item master (a record card);
// the same reading works in both without moving the caller's record.
#pragma once

#include <cstdint>
#include <string>

#include "dbf/work_area.h"

namespace inventory {

class BorrowedArea {
 public:
  // `open` opens the table under `alias`; it is not called when the
  // table's file (`path`, its extension added when missing) does not exist.
  BorrowedArea(const char* alias, const std::string& path, bool (*open)());
  ~BorrowedArea();
  BorrowedArea(const BorrowedArea&) = delete;
  BorrowedArea& operator=(const BorrowedArea&) = delete;

  explicit operator bool() const { return area_ != nullptr; }
  dbf::WorkArea& area() const { return *area_; }

 private:
  const char* alias_;
  dbf::WorkArea* area_ = nullptr;
  bool opened_ = false;
  int order_ = 0;
  uint32_t record_ = 0;
};

}  // namespace inventory
