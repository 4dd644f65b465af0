// GridSource: the rows a data grid shows, reached only by moving a cursor:
// to the top, to the bottom, by skipping from the current row, or to a
// bookmark or a logical position. A grid never asks for row n of the whole
// source; it reads the rows in view by skipping from one it stands on, so a
// source of a million rows costs a screenful of reads.
//
// Invariants: after any move the cursor stands on a row, or the source is
// empty (at_end()). skip() stops on the first or last row and says how far
// it went. rows_read() counts every row the cursor stood on since the
// source was made (its cost, for checks and benchmarks).
#pragma once

#include <cstdint>
#include <functional>

namespace kit {

class GridSource {
 public:
  virtual ~GridSource() = default;

  virtual void go_top() = 0;
  virtual void go_bottom() = 0;
  // Moves up to |n| rows (down when n > 0); returns the rows moved, signed.
  virtual long skip(long n) = 0;
  // True when the source has no row to stand on.
  virtual bool at_end() = 0;

  // Identifies the current row so the grid can come back to it.
  virtual uint64_t bookmark() = 0;
  // Goes back to a row; false (and on the top row) when it is gone.
  virtual bool go_bookmark(uint64_t mark) = 0;

  // Logical length and the current row's place in it (1-based), as the
  // scroll bar shows them, and going to a place.
  virtual uint32_t length() = 0;
  virtual uint32_t position() = 0;
  virtual void go_position(uint32_t position) = 0;

  // Runs `fn` where the current row's data is reachable (a work area
  // selected): column closures and edits run inside it.
  virtual void here(const std::function<void()>& fn) { fn(); }

  // The controlling order (0: none, or a source without orders).
  virtual int order() { return 0; }

  uint64_t rows_read() const { return rows_read_; }

 protected:
  void count_read(uint64_t n = 1) { rows_read_ += n; }

 private:
  uint64_t rows_read_ = 0;
};

}  // namespace kit
