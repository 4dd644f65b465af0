// WorkArea::go_key_position: the n-th row of the logical order, as a scroll
// bar's thumb asks for it. With a controlling order the tag finds its n-th
// key within the scopes by counting whole index pages, so the jump reads
// the one record it lands on (plus any hidden ones it passes), never the
// records before it. In natural order the record number is the position.
#include "dbf/work_area.h"

namespace dbf {

void WorkArea::go_key_position(uint32_t n) {
  if (order_ == 0) {
    const uint32_t count = record_count();
    if (n <= 1 || count == 0) return go_top();
    if (n >= count) return go_bottom();
    go_to(n - 1);
    skip(1);  // the first visible record from `n` on
    if (eof_) go_bottom();
    return;
  }
  flush();
  Order& o = orders_[static_cast<size_t>(order_ - 1)];
  auto [lo, hi] = scope_bounds(o);
  const uint32_t count = o.tag->count(lo, hi);
  if (n <= 1 || count == 0) return go_top();
  if (n >= count) return go_bottom();
  std::optional<Entry> e = o.tag->nth(lo, hi, n);
  if (!e) {
    // A tag that cannot count to a position: walk from the nearer end.
    if (n <= count / 2) {
      go_top();
      skip(static_cast<long>(n) - 1);
    } else {
      go_bottom();
      skip(-static_cast<long>(count - n));
    }
    return;
  }
  found_ = false;
  bof_ = false;
  // A hidden row (deleted, filtered) gives way to the next visible one.
  if (!place_on(e, true)) go_bottom();
  sync_children();
}

}  // namespace dbf
