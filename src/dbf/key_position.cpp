#include "dbf/key_position.h"

#include "dbf/work_area.h"

namespace dbf {

void go_key_position(WorkArea& area, uint32_t position) {
  if (area.order() == 0) {
    // Natural order: the record number is the position; a record that is
    // hidden (deleted, filtered) gives way to the next visible one.
    const uint32_t count = area.record_count();
    if (position <= 1 || count == 0) return area.go_top();
    if (position >= count) return area.go_bottom();
    area.go_to(position - 1);
    area.skip(1);  // the first visible record from `position` on
    if (area.eof()) area.go_bottom();
    return;
  }
  const uint32_t count = area.key_count();
  if (position <= 1 || count == 0) return area.go_top();
  if (position >= count) return area.go_bottom();
  if (position <= count / 2) {
    area.go_top();
    area.skip(static_cast<long>(position) - 1);
  } else {
    area.go_bottom();
    area.skip(-static_cast<long>(count - position));
  }
}

}  // namespace dbf
