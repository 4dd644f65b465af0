// Focus given to a dialog's control once the events in hand are done: a
// control's own handler cannot move the focus while it is still being
// delivered, so the move waits for the next turn of the event loop. A later
// call replaces an earlier one that has not run yet.
#pragma once

#include "kit/dialog.h"
#include "kit/timer.h"

namespace kit {

class LaterFocus {
 public:
  explicit LaterFocus(Dialog& dlg) : dlg_(dlg), timer_(0, [this] { now(); }) {}
  LaterFocus(const LaterFocus&) = delete;
  LaterFocus& operator=(const LaterFocus&) = delete;

  void later(int id) {
    target_ = id;
    timer_.start();
  }
  // Moves the focus at once when a move is waiting.
  void now() {
    timer_.stop();
    if (target_ && dlg_.is_open()) dlg_.item(target_).set_focus();
    target_ = 0;
  }

 private:
  Dialog& dlg_;
  Timer timer_;
  int target_ = 0;
};

}  // namespace kit
