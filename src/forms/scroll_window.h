// TSCRWND: scrolls a dialog whose controls reach beyond its window. It
// holds a vertical and a horizontal position within their ranges; every
// move scrolls the dialog's controls by the change of position, 13 pixels
// a vertical step and 4 a horizontal one. The dialog's scroll bars and the
// mouse wheel (one line down or up) lead to the methods; a page is 10.
//
// As an xBase object (class TSCRWND): DATA OWND, NVPOS, NHPOS; methods
// NEW(oWnd, nVMin, nVMax, nHMin, nHMax), SETSCROLL, VSCROLL(nLines),
// VSCROLLTHUMB(nPos), VSCROLLTRACK(nPos), VSCROLLPGDOWN, VSCROLLPGUP and
// the same six for H. The window is a dialog object (TDIALOG).
#pragma once

#include <memory>

#include "kit/dialog.h"
#include "xbase/value.h"

namespace common {

class TSCRWND {
 public:
  static constexpr int kVStep = 13, kHStep = 4, kPage = 10;

  // New: binds the dialog's scroll bars and wheel to this object, which
  // unbinds them when it goes; it must not outlive the dialog unless
  // detach() was called first (the xBase object does that when its dialog
  // is gone).
  TSCRWND(kit::Dialog& window, int v_min, int v_max, int h_min, int h_max);
  ~TSCRWND();
  TSCRWND(const TSCRWND&) = delete;
  TSCRWND& operator=(const TSCRWND&) = delete;
  void detach() { attached_ = false; }

  void SetScroll();
  void VScroll(int lines);
  void VScrollThumb(int pos) { move_to(true, pos); }
  void VScrollTrack(int pos) { move_to(true, pos); }
  void VScrollPgDown() { VScroll(kPage); }
  void VScrollPgUp() { VScroll(-kPage); }
  void HScroll(int columns);
  void HScrollThumb(int pos) { move_to(false, pos); }
  void HScrollTrack(int pos) { move_to(false, pos); }
  void HScrollPgDown() { HScroll(kPage); }
  void HScrollPgUp() { HScroll(-kPage); }

  int v_pos() const { return v_pos_; }
  int h_pos() const { return h_pos_; }
  int v_max() const { return v_max_; }
  kit::Dialog& window() const { return window_; }

 private:
  void move_to(bool vertical, int pos);
  kit::Dialog& window_;
  bool attached_ = true;
  int v_min_, v_max_, h_min_, h_max_;
  int v_pos_, h_pos_;
};

// The vertical maximum that brings `overflow` pixels below the window into
// view from `v_min`, never less than `v_max`: a fixed range would leave the
// rows below its reach out of sight.
int reach_vertical(int v_min, int v_max, int overflow);

void register_scroll_window();

}  // namespace common
