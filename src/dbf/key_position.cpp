// WorkArea::go_key_position: the n-th row of the logical order, as a scroll
// bar's thumb asks for it; positions count the rows navigation shows, as
// key_count() and key_no() do. When every key of the order is a row the
// user sees (no hidden deleted rows, no filter), the tag finds its n-th key
// within the scopes by counting whole index pages, so the jump reads the one
// record it lands on, never the records before it; in natural order the
// record number is then the position. Otherwise hidden rows must be passed
// over one by one, as key_count() counts them.
#include "dbf/work_area.h"

namespace dbf {

void WorkArea::go_key_position(uint32_t n) {
  flush();
  settle_keys();
  Order* visible_order = order_ == 0 ? nullptr : &orders_[static_cast<size_t>(order_ - 1)];
  if (!keys_all_visible(visible_order)) {
    go_top();
    if (n > 1) skip(static_cast<long>(n) - 1);
    if (eof_) go_bottom();
    return;
  }
  if (order_ == 0) {
    const uint32_t count = record_count();
    if (n <= 1 || count == 0) return go_top();
    if (n >= count) return go_bottom();
    return go_to(n);
  }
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
  if (!place_on(e, true))
    go_bottom();
  else
    check_landing(o, [&] {
      auto [low, high] = scope_bounds(o);
      if (!place_on(o.tag->nth(low, high, n), true)) go_bottom();
    });
  sync_children();
}

}  // namespace dbf
