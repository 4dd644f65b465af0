// Timer: calls an action every `interval_ms` on the GUI thread while it
// runs; stops when destroyed. An error thrown by the action stops the timer
// and leaves from the innermost activate() (see Dialog::activate).
#pragma once

#include <memory>

#include "kit/binding.h"

namespace kit {

class Timer {
 public:
  Timer(int interval_ms, Action action);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void start();
  void stop();
  bool active() const;
  void set_interval(int interval_ms);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the event loop until `done` returns true (checked after every batch
// of events); the "wait while this window is open" loop. Returns at once
// when `done` is already true.
void wait_until(const std::function<bool()>& done);

}  // namespace kit
