/*
 * While a TestClock lives, a file-scope optional time replaces the steady clock; destroying the
 * TestClock resets it to real time.
 */
#include "kit/clock.h"

#include <optional>

namespace kit {

namespace {
std::optional<Clock::time_point> g_test_now;
}

Clock::time_point clock_now() { return g_test_now ? *g_test_now : Clock::now(); }

TestClock::TestClock() { g_test_now = Clock::now(); }
TestClock::~TestClock() { g_test_now.reset(); }
void TestClock::advance(std::chrono::milliseconds by) { *g_test_now += by; }

}  // namespace kit
