// Everything a lookup may disturb in the open tables, kept on entry and put
// back on exit: the selected area and, for every open area, its record,
// controlling order, the scopes of each of its orders, filter and
// relations (a filter is compiled again from its text). A list opened from an entry field must leave the caller's
// tables exactly as it found them, whatever the list's script did to them.
// Areas opened meanwhile stay open; an area closed meanwhile is skipped.
// The destructor restores what restore() did not (unwinding from an error:
// a second error there is dropped, the first one is on its way).
#pragma once

#include <string>
#include <vector>

#include "dbf/work_area.h"
#include "xbase/value.h"

namespace common {

class AreaSnapshot {
 public:
  AreaSnapshot();
  ~AreaSnapshot();
  AreaSnapshot(const AreaSnapshot&) = delete;
  AreaSnapshot& operator=(const AreaSnapshot&) = delete;
  // Puts everything back; a table that cannot be restored raises its error
  // here (the others are restored first). Later calls do nothing.
  void restore();
  // The area selected on entry (0 when none).
  int selected() const { return selected_; }

 private:
  struct OrderScope {
    xb::Value top, bottom;
  };
  struct Area {
    int number = 0;
    std::string alias;
    uint32_t recno = 0;
    int order = 0;
    std::vector<OrderScope> scopes;  // one per order, 1-based order n at n - 1
    std::string filter_text;
    std::vector<dbf::Relation> relations;
  };
  int selected_ = 0;
  bool restored_ = false;
  std::vector<Area> areas_;
};

}  // namespace common
