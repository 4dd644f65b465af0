// The program's clock for rules measured from one moment to another (a
// reading timer's start, seconds of idleness at the counter): the steady
// clock, unless a test holds a TestClock, which stands still until the test
// moves it. Tests move the clock instead of sleeping through the wait.
//
// Read and moved on the GUI thread only.
#pragma once

#include <chrono>

namespace kit {

using Clock = std::chrono::steady_clock;

Clock::time_point clock_now();

// While it lives clock_now() answers its time, starting at the real time of
// its creation; advance() moves it forward. One at a time.
class TestClock {
 public:
  TestClock();
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;
  void advance(std::chrono::milliseconds by);
};

}  // namespace kit
