// Dynamic PRIVATE scope seen from evaluated text, PUBLIC/PRIVATE left behind
// by scripts, PROCNAME through calls by name, and first-registration-wins.
#include "eval_support.h"

namespace {

using evaltest::EvalTest;

xb::Value read_pv_a() { return xb::eval("PV_A"); }

TEST_F(EvalTest, PrivateVisibleToRoutinesCalledDirectly) {
  {
    xb::PrivateFrame outer("OUTER");
    outer.declare("PV_A", xb::Value::str("outer"));
    EXPECT_EQ(evaltest::show(read_pv_a()), "C outer");
    {
      xb::PrivateFrame inner("INNER");
      inner.declare("PV_A", xb::Value::str("inner"));  // hides the outer one
      EXPECT_EQ(evaltest::show(read_pv_a()), "C inner");
    }
    EXPECT_EQ(evaltest::show(read_pv_a()), "C outer");
  }
  read_pv_a();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_NOVAR);
  EXPECT_EQ(errors[0].description, "Variable no definida: PV_A");
}

TEST_F(EvalTest, PrivateVisibleToRoutinesCalledByName) {
  xb::register_function("T_SCOPE_READ", [](xb::Args&) { return xb::eval("PV_B"); });
  xb::register_function("T_SCOPE_SET", [](xb::Args&) { return xb::eval("PV_B := PV_B + '!'"); });
  xb::register_function("T_SCOPE_NEW", [](xb::Args&) { return xb::eval("PV_NEW := 1"); });
  xb::PrivateFrame caller("CALLER");
  caller.declare("PV_B", xb::Value::str("x"));
  EXPECT_EQ(ev("T_SCOPE_READ()"), "C x");
  xb::call_function("T_SCOPE_SET");  // assigns the caller's private
  EXPECT_EQ(ev("PV_B"), "C x!");
  // An assignment to an undeclared name creates a private of the running
  // routine, which dies with it.
  EXPECT_EQ(ev("T_SCOPE_NEW()"), "N 1");
  EXPECT_FALSE(xb::var_exists("PV_NEW"));
  EXPECT_TRUE(errors.empty());
}

// A block built from text in one routine and run in another sees the
// privates of the routine that runs it.
TEST_F(EvalTest, BlockFromTextSeesPrivatesOfItsEvaluator) {
  xb::BlockPtr from_eval, from_compile;
  {
    xb::PrivateFrame maker("MAKER");
    maker.declare("PV_C", xb::Value::str("maker"));
    from_eval = xb::eval("{|| PV_C}").b();
    from_compile = xb::compile_block("PV_C + '?'");
  }
  xb::PrivateFrame runner("RUNNER");
  runner.declare("PV_C", xb::Value::str("runner"));
  xb::Args none;
  EXPECT_EQ(evaltest::show(from_eval->call(none)), "C runner");
  EXPECT_EQ(evaltest::show(from_compile->call(none)), "C runner?");
  EXPECT_EQ(from_compile->text(), "PV_C + '?'");
  // Block parameters hide variables of the same name and stay local.
  EXPECT_EQ(ev("(PV_C := 'outer', EVAL({|PV_C| PV_C := 5}, 0), PV_C)"), "C outer");
}

TEST_F(EvalTest, ScriptsLeavePublicsAndPrivatesBehind) {
  {
    xb::PrivateFrame script("SCRIPT");
    xb::eval("PUBLIC PB_ONE := 5, PB_TWO");
    xb::eval("PRIVATE PR_ONE := 3, PR_ARR[2]");
    xb::eval("__MVPRIVATE('PR_TWO')");  // the private belongs to SCRIPT
    xb::eval("__MVPUBLIC({'PB_THREE'})");
    EXPECT_EQ(ev("PR_ONE"), "N 3");
    EXPECT_EQ(ev("LEN(PR_ARR)"), "N 2");
    EXPECT_TRUE(xb::var_exists("PR_TWO"));
  }
  EXPECT_FALSE(xb::var_exists("PR_ONE"));
  EXPECT_FALSE(xb::var_exists("PR_TWO"));
  EXPECT_EQ(ev("PB_ONE"), "N 5");
  EXPECT_EQ(ev("PB_TWO"), "L F");  // a new public starts as .F.
  EXPECT_EQ(ev("PB_THREE"), "L F");
  // Declaring an existing public changes nothing; an initializer assigns.
  xb::eval("PUBLIC PB_ONE");
  EXPECT_EQ(ev("PB_ONE"), "N 5");
  xb::eval("PUBLIC PB_ONE := 6");
  EXPECT_EQ(ev("PB_ONE"), "N 6");
  EXPECT_TRUE(errors.empty());
}

TEST_F(EvalTest, ProcnameSeesRoutinesCalledByName) {
  xb::register_function("T_WHO", [](xb::Args&) { return xb::eval("PROCNAME() + '<' + PROCNAME(1)"); });
  EXPECT_EQ(ev("T_WHO()"), "C T_WHO<TEST");
  xb::PrivateFrame frame("LINED");
  frame.set_line(42);
  EXPECT_EQ(ev("PROCLINE()"), "N 42");
}

TEST_F(EvalTest, FirstRegistrationWins) {
  EXPECT_TRUE(xb::register_function("T_FIRST", [](xb::Args&) { return xb::Value::integer(1); }));
  EXPECT_FALSE(xb::register_function("t_first", [](xb::Args&) { return xb::Value::integer(2); }));
  EXPECT_EQ(ev("T_FIRST()"), "N 1");
  // LEN belongs to the evaluator; another module cannot replace it.
  EXPECT_FALSE(xb::register_function("LEN", [](xb::Args&) { return xb::Value(); }));
}

TEST_F(EvalTest, RoutineRegisteredAfterCompilingIsFound) {
  EXPECT_EQ(ev("T_LATE_FN(2)"), "U ");  // error answered with Default
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_NOFUNC);
  EXPECT_EQ(errors[0].description, "Función no definida: T_LATE_FN");
  xb::register_function("T_LATE_FN", [](xb::Args& a) { return xb::arg(a, 0); });
  EXPECT_EQ(ev("T_LATE_FN(2)"), "N 2");  // same cached program
}

}  // namespace
