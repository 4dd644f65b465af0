// WorkAreaSource: a data grid's rows from an open work area, in the area's
// controlling order within its scopes (natural order without one), with
// SET DELETED and the filter honoured as every move of the area does.
//
// The logical length is the key count of the controlling order within its
// scopes (the record count in natural order): it ignores the filter, as a
// key count does. The position is the key position, or the record number
// when `by_record_number` is set. Every move runs with the area selected
// and selects back. The area must stay open while the source lives.
#pragma once

#include "kit/grid_source.h"

namespace dbf {
class WorkArea;
}

namespace kit {

class WorkAreaSource : public GridSource {
 public:
  explicit WorkAreaSource(int area, bool by_record_number = false);

  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  bool at_end() override;
  uint64_t bookmark() override;
  bool go_bookmark(uint64_t mark) override;
  uint32_t length() override;
  uint32_t position() override;
  void go_position(uint32_t position) override;
  void here(const std::function<void()>& fn) override;
  int order() override;

  int area_number() const { return area_; }

 private:
  dbf::WorkArea& area();
  int area_;
  bool by_record_number_;
};

}  // namespace kit
