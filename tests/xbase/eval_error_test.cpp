// Errors go to the handler at the point of failure: retry runs the failing
// operation again, default substitutes a value and goes on, quit unwinds.
#include "eval_support.h"
#include "xbase/sequence.h"

namespace {

using evaltest::EvalTest;

TEST_F(EvalTest, ErrorObjectsDescribeTheFault) {
  struct Row {
    const char* expr;
    int gen_code;
    const char* description;
  };
  // Each row fails exactly once and prints as NIL. Rows with a null description are syntax errors
  // and are checked only by their prefix.
  const Row rows[] = {
      {"NO_VAR_Q", xb::EG_NOVAR, "Variable no definida: NO_VAR_Q"},
      {"NO_FN_Q(1)", xb::EG_NOFUNC, "Función no definida: NO_FN_Q"},
      {"1/0", xb::EG_ZERODIV, "División por cero"},
      {"5%0", xb::EG_ZERODIV, "División por cero"},
      {"'a'+1", xb::EG_ARG, "Tipos incompatibles"},
      {"-'a'", xb::EG_ARG, "Tipos incompatibles"},
      {"1<'a'", xb::EG_ARG, "Tipos incompatibles"},
      {"{1}={1}", xb::EG_ARG, "Tipos incompatibles"},
      {"IIF(1,2,3)", xb::EG_ARG, "Tipos incompatibles"},
      {".T. .AND. 1", xb::EG_ARG, "Tipos incompatibles"},
      {"T_DATE(2024,1,1)+T_DATE(2024,1,1)", xb::EG_ARG, "Tipos incompatibles"},
      {"{1}[2]", xb::EG_BOUND, "Error de límite: acceso al array"},
      {"LEN(1)", xb::EG_ARG, "Argumento inválido"},
      {"(1", xb::EG_SYNTAX, nullptr},
      {"1 2", xb::EG_SYNTAX, nullptr},
      {".X.", xb::EG_SYNTAX, nullptr},
      {"'abc", xb::EG_SYNTAX, nullptr},
      {"a :=", xb::EG_SYNTAX, nullptr},
      {"1 := 2", xb::EG_SYNTAX, nullptr},
      {"{|a| a", xb::EG_SYNTAX, nullptr},
      {"F(", xb::EG_SYNTAX, nullptr},
      {"@x", xb::EG_SYNTAX, nullptr},
      {"IIF(.T.)", xb::EG_SYNTAX, nullptr},
      {"1 := 2", xb::EG_SYNTAX, nullptr},
  };
  for (const Row& r : rows) {
    errors.clear();
    EXPECT_EQ(ev(r.expr), "U ") << r.expr;
    ASSERT_EQ(errors.size(), 1u) << r.expr;
    EXPECT_EQ(errors[0].gen_code, r.gen_code) << r.expr;
    if (r.description) {
      EXPECT_EQ(errors[0].description, r.description) << r.expr;
    } else {
      // rfind starting at position 0 can only match at the start of the text, so this is a prefix
      // test.
      EXPECT_EQ(errors[0].description.rfind("Error de sintaxis", 0), 0u) << errors[0].description;
    }
  }
}

// The error keeps the operator and both operands in their order, and a type mismatch offers both
// retry and default.
TEST_F(EvalTest, MismatchCarriesOperationAndOperands) {
  ev("'a' + 1");
  ASSERT_EQ(errors.size(), 1u);
  const xb::Error& e = errors[0];
  EXPECT_EQ(e.operation, "+");
  ASSERT_EQ(e.args.size(), 2u);
  EXPECT_EQ(e.args[0].s(), "a");
  EXPECT_EQ(e.args[1].n(), 1.0);
  EXPECT_TRUE(e.can_retry);
  EXPECT_TRUE(e.can_default);
}

TEST_F(EvalTest, RetryRunsTheFailingOperationAgain) {
  // The handler fixes the cause before it asks for a retry. Declaring RETRY_V as 41 makes the
  // repeated read give 41+1 = 42, and setting DZ to 5 makes the division run again as 10/5 = 2.00.
  answer = [](xb::Error& e) {
    if (e.gen_code == xb::EG_NOVAR) xb::declare_public("RETRY_V", xb::Value::integer(41));
    if (e.gen_code == xb::EG_ZERODIV) xb::set_var("DZ", xb::Value::integer(5));
    return xb::ErrorAction::Retry;
  };
  EXPECT_EQ(ev("RETRY_V + 1"), "N 42");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].tries, 1);
  errors.clear();
  EXPECT_EQ(ev("(DZ := 0, 10 / DZ)"), "N 2.00");
  // Only the division is run again, not the whole list: re-running DZ := 0 would make it fail a
  // second time and record a second error.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(EvalTest, RetryCountsTries) {
  int calls = 0;
  answer = [&](xb::Error& e) {
    ++calls;
    if (e.gen_code == xb::EG_NOVAR) {
      EXPECT_EQ(e.tries, calls);
    }
    // Calls 1 and 2 answer Retry and call 3 answers Default. The fourth call, for the "+"
    // mismatch, also gets Default because calls is then 4.
    return calls < 3 ? xb::ErrorAction::Retry : xb::ErrorAction::Default;
  };
  EXPECT_EQ(ev("1 + NEVER_DEFINED"), "U ");  // the default NIL reaches "+"
  EXPECT_EQ(calls, 4);                       // 3 tries on the name, then the mismatch
}

TEST_F(EvalTest, DefaultSubstitutesAtThePointOfFailure) {
  answer = [](xb::Error& e) {
    // cargo carries the substitute value: 99 stands in for the missing name, so 1+99 prints 100.
    // With no cargo set, Default gives NIL.
    if (e.gen_code == xb::EG_NOVAR) e.cargo = xb::Value::integer(99);
    return xb::ErrorAction::Default;
  };
  EXPECT_EQ(ev("1 + UNDEF_Q"), "N 100");
  EXPECT_EQ(ev("(r := 'a' + 1, 'after')"), "C after");  // the list goes on
}

TEST_F(EvalTest, SyntaxErrorIsNotRetried) {
  // A syntax error comes with can_retry false, so a Retry answer cannot loop; the text yields NIL
  // after exactly one error.
  answer = [](xb::Error&) { return xb::ErrorAction::Retry; };
  EXPECT_EQ(ev("1 +"), "U ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].can_retry);
}

TEST_F(EvalTest, QuitUnwindsAsQuitRequest) {
  answer = [](xb::Error&) { return xb::ErrorAction::Quit; };
  int depth = xb::call_depth();
  // The failing eval runs one routine call below the outer eval, so Quit must unwind both levels,
  // and call_depth shows that no frame is left behind.
  xb::register_function("T_QUIT_INNER", [](xb::Args&) { return xb::eval("NO_SUCH_THING"); });
  EXPECT_THROW(xb::eval("T_QUIT_INNER()"), xb::QuitRequest);
  EXPECT_EQ(xb::call_depth(), depth);  // frames unwound
}

TEST_F(EvalTest, RunawayRecursionEndsInQuitNotACrash) {
  // Endless EVAL recursion stops at a depth-limit error that offers no default, and the unwinding
  // ends in QuitRequest instead of a stack overflow.
  EXPECT_THROW(xb::eval("(rb := {|| EVAL(rb)}, EVAL(rb))"), xb::QuitRequest);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().gen_code, xb::EG_LIMIT);
  EXPECT_FALSE(errors.back().can_default);
  // Too deep nesting of the text itself is a syntax error.
  errors.clear();
  // The 5000 nested parentheses fail once as a syntax error that yields NIL, without any
  // exception.
  EXPECT_EQ(ev(std::string(5000, '(') + "1" + std::string(5000, ')')), "U ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_SYNTAX);
}

TEST_F(EvalTest, ErrorsOfCalledRoutinesAreHandledAtTheCall) {
  xb::register_function("T_THROWS", [](xb::Args& a) -> xb::Value {
    if (xb::arg(a, 0).n() < 0) xb::throw_error(xb::EG_ARG, "Argumento inválido", "T_THROWS", a);
    return xb::Value::str("ok");
  });
  xb::register_function("T_STD_THROW", [](xb::Args&) -> xb::Value { throw std::runtime_error("boom"); });
  // T_THROWS(-1) raises through throw_error with the routine's own name as the operation. Its
  // element becomes NIL and the array literal goes on, so element 2 still gives ok.
  EXPECT_EQ(ev("{T_THROWS(-1), T_THROWS(1)}[2]"), "C ok");
  // A std::runtime_error thrown from a registered routine also reaches the handler, with its
  // message inside the description, and the list goes on.
  EXPECT_EQ(ev("(T_STD_THROW(), 'went on')"), "C went on");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].operation, "T_THROWS");
  EXPECT_NE(errors[1].description.find("boom"), std::string::npos);
}

TEST_F(EvalTest, BreakLeavesTheSequenceWithItsValue) {
  int depth = xb::call_depth();
  // BREAK leaves the sequence with its argument as the value. NEVER_REACHED is never called, since
  // that would have recorded an undefined-function error and the check at the end expects none.
  xb::SequenceResult r = xb::begin_sequence([] { xb::eval("(BREAK('salto'), NEVER_REACHED())"); });
  EXPECT_TRUE(r.broken);
  EXPECT_EQ(r.value.s(), "salto");
  EXPECT_EQ(xb::call_depth(), depth);
  xb::SequenceResult plain = xb::begin_sequence([] { xb::eval("1"); });
  EXPECT_FALSE(plain.broken);
  // break_sequence does the same from C++ without going through the evaluator.
  xb::SequenceResult from_cpp = xb::begin_sequence([] { xb::break_sequence(xb::Value::integer(3)); });
  EXPECT_EQ(from_cpp.value.n(), 3.0);
  EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

using evaltest::EvalTest;

TEST_F(EvalTest, CompileBlockRaisesSyntaxErrorsWhenCompiled) {
  // compile_block reports the syntax error as soon as it compiles, yet still returns a block;
  // calling that block gives NIL and raises nothing further.
  xb::BlockPtr bad = xb::compile_block("1 +");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_SYNTAX);
  ASSERT_TRUE(bad);
  xb::Args none;
  EXPECT_TRUE(bad->call(none).is_nil());
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
