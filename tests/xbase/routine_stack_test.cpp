/*
 * Tests the runtime's stack of running routines. Functions registered with register_function call
 * each other by name through call_function, and the innermost one queries the stack while the
 * others are still running. The lambdas copy their answers into locals, which are checked after
 * the outer call returns, when the frames should be gone.
 */
#include "xbase/routine_stack.h"

#include <gtest/gtest.h>

#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

using xb::Value;

// Routines calling each other by name: OUTER -> MIDDLE -> INNER, INNER
// answering its questions about the stack from inside.
TEST(RoutineStack, AnswersFromInsideNestedCalls) {
  xb::init_runtime();
  std::vector<std::string> seen;
  bool outer_is_caller = false, outer_within_one = true, self_is_caller = true, self_from_zero = false;
  xb::register_function("RSTEST_INNER", [&](xb::Args&) {
    // running_routines lists the innermost frame first and its callers after it, as the checks on
    // seen[0] to seen[2] require.
    seen = xb::running_routines();
    // The name is given in lowercase and still matches, so the lookup ignores case.
    outer_is_caller = xb::routine_among_callers("rstest_outer");
    // With start 1 and count 1 only the direct caller is examined, and that is MIDDLE, so OUTER is
    // not found.
    outer_within_one = xb::routine_among_callers("RSTEST_OUTER", 1, 1);
    // Without a start the search begins at the caller, so a routine does not find itself; a start
    // of 0 includes the current frame.
    self_is_caller = xb::routine_among_callers("RSTEST_INNER");
    self_from_zero = xb::routine_among_callers("RSTEST_INNER", 0);
    return Value();
  });
  xb::register_function("RSTEST_MIDDLE", [](xb::Args&) { return xb::call_function("RSTEST_INNER"); });
  xb::register_function("RSTEST_OUTER", [](xb::Args&) { return xb::call_function("RSTEST_MIDDLE"); });
  // Depth is recorded before the call, not assumed to be zero, so the final check compares with
  // whatever the runtime already held.
  const int before = xb::call_depth();
  xb::call_function("RSTEST_OUTER");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], "RSTEST_INNER");
  EXPECT_EQ(seen[1], "RSTEST_MIDDLE");
  EXPECT_EQ(seen[2], "RSTEST_OUTER");
  EXPECT_TRUE(outer_is_caller);
  EXPECT_FALSE(outer_within_one);  // the direct caller is MIDDLE
  EXPECT_FALSE(self_is_caller);
  EXPECT_TRUE(self_from_zero);
  // Every frame is gone after the return.
  EXPECT_EQ(xb::call_depth(), before);
  EXPECT_FALSE(xb::routine_among_callers("RSTEST_OUTER", 0));
}

TEST(RoutineStack, CountsARoutineRunningInsideItself) {
  xb::init_runtime();
  std::vector<int> counts;
  xb::register_function("RSTEST_RECURSE", [&](xb::Args& a) {
    // The count is taken on entry. With 2 as the argument the routine runs for 2, 1 and 0, and
    // sees itself 1, 2 and 3 times.
    counts.push_back(xb::routine_depth_count("rstest_recurse"));
    // A missing argument counts as 0 and ends the recursion.
    const int left = a.empty() ? 0 : static_cast<int>(a[0].n());
    if (left > 0) xb::call_function("RSTEST_RECURSE", {Value::integer(left - 1)});
    return Value();
  });
  xb::call_function("RSTEST_RECURSE", {Value::integer(2)});
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(xb::routine_depth_count("RSTEST_RECURSE"), 0);
}

}  // namespace
