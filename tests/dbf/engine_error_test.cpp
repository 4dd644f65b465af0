// Engine faults reach the error handler in one shape, and the retry loop
// acts on the handler's answer.
#include <gtest/gtest.h>

#include <vector>

#include "dbf/engine_error.h"
#include "dbf/table.h"

namespace {

// Installs a handler for one case and puts back the handler that set_error_handler returned when
// the scope ends, so no case's handler outlives its loop turn.
struct HandlerScope {
  explicit HandlerScope(xb::ErrorHandler h) : previous(xb::set_error_handler(std::move(h))) {}
  ~HandlerScope() { xb::set_error_handler(previous); }
  xb::ErrorHandler previous;
};

// Traced: with answers Retry, Retry and two failures, the step runs three times and works; with
// Retry, Default and five failures, it stops after the second run with ran false.
TEST(EngineError, RetryRunsTheStepAgainAndDefaultGivesUp) {
  struct Case {
    std::vector<xb::ErrorAction> answers;
    int failures;  // how many times the step fails before it works
    bool ran;
    int steps;
  };
  const std::vector<Case> cases = {
      {{}, 0, true, 1},
      {{xb::ErrorAction::Retry, xb::ErrorAction::Retry}, 2, true, 3},
      {{xb::ErrorAction::Retry, xb::ErrorAction::Default}, 5, false, 2},
  };
  for (const auto& c : cases) {
    std::vector<xb::Error> seen;
    HandlerScope scope([&](xb::Error& e) {
      seen.push_back(e);
      // The n-th report to the handler gets the n-th answer in the case's list.
      return c.answers[seen.size() - 1];
    });
    int steps = 0;
    const bool ran = dbf::retry_with_handler(
        [&] {
          // The counter rises on every run, including the one that finally succeeds.
          if (steps++ < c.failures) throw dbf::DbfError("bloqueado", dbf::kSharingViolation);
        },
        xb::EG_OPEN, "PRUEBA", "CLIENTES.DBF",
        [](const dbf::DbfError& e) { return std::string("En uso: ") + e.what(); });
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(steps, c.steps);
    ASSERT_EQ(seen.size(), c.answers.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].gen_code, xb::EG_OPEN);
      // The sub-system is not an argument of the call, yet each report carries it.
      EXPECT_EQ(seen[i].sub_system, "DBFCDX");
      EXPECT_EQ(seen[i].os_code, dbf::kSharingViolation);
      EXPECT_EQ(seen[i].operation, "PRUEBA");
      EXPECT_EQ(seen[i].filename, "CLIENTES.DBF");
      EXPECT_EQ(seen[i].description, "En uso: bloqueado");
      // Tries counts the reports of the same step from one.
      EXPECT_EQ(seen[i].tries, static_cast<int>(i) + 1);
      EXPECT_TRUE(seen[i].can_retry && seen[i].can_default);
    }
  }
}

TEST(EngineError, AFaultLeavesAsARuntimeErrorWithTheEnginesText) {
  try {
    // The engine's text and its code of 5 pass into the runtime error as they are.
    dbf::throw_runtime_error(dbf::DbfError("cabecera dañada", 5), xb::EG_CORRUPTION, "ABRIR", "X.DBF");
    FAIL();
  } catch (const xb::XbError& x) {
    ASSERT_TRUE(x.error());
    EXPECT_EQ(x.error()->gen_code, xb::EG_CORRUPTION);
    EXPECT_EQ(x.error()->description, "cabecera dañada");
    EXPECT_EQ(x.error()->os_code, 5);
    EXPECT_EQ(x.error()->filename, "X.DBF");
  }
}

}  // namespace
