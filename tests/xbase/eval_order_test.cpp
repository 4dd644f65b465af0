// Left-to-right evaluation and arguments passed by reference ("@name").
#include "eval_support.h"

#include "xbase/references.h"

namespace {

using evaltest::EvalTest;
using xb::Value;

// T_SETREF(@var, value): assigns the reference and answers what the
// variable's name reads right after, while the routine still runs.
// T_SHADOW(@var, value): declares its own private of the variable's name
// first; the reference still reaches the caller's variable.
void register_reference_routines() {
  xb::register_functions({
      {"T_SETREF",
       [](xb::Args& a) {
         xb::set_ref_arg(a, 0, xb::arg(a, 1));
         const std::string name = xb::ref_arg_name(a, 0);
         return name.empty() ? Value() : xb::get_var(name);
       }},
      {"T_SHADOW",
       [](xb::Args& a) {
         xb::declare_private(xb::ref_arg_name(a, 0), Value::str("propia"));
         xb::set_ref_arg(a, 0, xb::arg(a, 1));
         return xb::get_var(xb::ref_arg_name(a, 0));
       }},
      {"T_ISREF", [](xb::Args& a) { return Value::logical(xb::is_ref_arg(a, 0)); }},
  });
}

class EvalOrder : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    register_reference_routines();
  }
};

struct Case {
  const char* expr;
  const char* expected;
};

// Each row starts from x = 1 (or s = "a"); evaluating the right side first
// gives another answer in every row.
const Case kOrderCases[] = {
    // assignments inside binary operators and comparisons
    {"(x:=1, (x:=x*10)+(x:=x+1))", "N 21"},
    {"(x:=1, (x:=x*10)-(x:=x+1))", "N -1"},
    {"(x:=1, (x:=x+1)*(x:=x*10))", "N 40"},
    {"(x:=1, (x:=x*10)/(x:=x-5))", "N 2.00"},
    {"(x:=1, (x:=x+2)%(x:=x-1))", "N 1"},
    {"(x:=1, (x:=x+1)^(x:=x+1))", "N 8.00"},
    {"(x:=1, (x:=x*10) < (x:=x+1))", "L T"},
    {"(x:=1, (x:=x*10) == (x:=x))", "L T"},
    {"(s:='a', (s:=s+'b') + (s:=s+'c'))", "C ababc"},
    {"(s:='a', (s:=s+'b') $ (s:=s+'c'))", "L T"},
    {"(x:=1, x + (x:=5))", "N 6"},
    {"(x:=1, (x:=x*10) + x)", "N 20"},
    // function arguments and array elements
    {"(x:=1, SUBSTR('abcdefghijklmnop', x:=x*5, x:=x+1))", "C efghij"},
    {"(x:=1, STR(x:=x*10, 2) + STR(x:=x+1, 3))", "C 10 11"},
    {"(x:=1, a:={x:=x*10, x:=x+1}, a[1]*100+a[2])", "N 1011"},
    {"(x:=1, {x, x:=5, x}[1])", "N 1"},
    // the index before the value assigned
    {"(x:=1, a:={0,0}, a[x:=x+1] := x*10, a[2])", "N 20"},
    // macros and code blocks
    {"(x:=1, &('(x:=x*10)+(x:=x+1)'))", "N 21"},
    {"(x:=1, &('x:=x*10') + (x:=x+1))", "N 21"},
    {"(x:=1, EVAL({|| (x:=x*10)+(x:=x+1)}))", "N 21"},
    {"EVAL({|n| (n:=n*10)+(n:=n+1)}, 1)", "N 21"},
};

TEST_F(EvalOrder, OperandsArgumentsAndElementsRunLeftToRight) {
  for (const Case& c : kOrderCases) {
    errors.clear();
    EXPECT_EQ(ev(c.expr), c.expected) << c.expr;
    EXPECT_TRUE(errors.empty()) << c.expr << ": " << (errors.empty() ? "" : errors[0].description);
  }
}

TEST_F(EvalOrder, AVariableARoutineOnTheLeftCreatesIsSeenOnTheRight) {
  ASSERT_FALSE(xb::var_exists("NUEVA"));
  EXPECT_EQ(ev("STR(NUEVA := 2, 1) + STR(NUEVA, 2)"), "C 2 2");
  EXPECT_TRUE(errors.empty());
}

// The caller's variable of every kind a script line can pass changes, at
// once: the routine reads it back by name before it returns.
TEST_F(EvalOrder, AReferenceArgumentChangesTheCallersVariable) {
  xb::declare_public("T_PUB", Value::integer(1));
  xb::declare_private("PRIV", Value::integer(1));
  struct RefCase {
    const char* setup;
    const char* call;
    const char* read;
    const char* expected_call;
    const char* expected_read;
  } cases[] = {
      {"PRIV := 1", "T_SETREF(@PRIV, 7)", "PRIV", "N 7", "N 7"},
      {"T_PUB := 1", "T_SETREF(@T_PUB, 'x')", "T_PUB", "C x", "C x"},
      {"PRIV := 1", "T_SETREF(@M->PRIV, 8)", "PRIV", "N 8", "N 8"},
      // a variable a line created (a private of the running routine)
      {"NLINEA := 1", "T_SETREF(@NLINEA, .T.)", "NLINEA", "L T", "L T"},
      // a block's parameter: no name to read it by
      {"PRIV := 1", "EVAL({|n| T_SETREF(@n, 5), n}, 1)", "PRIV", "N 5", "N 1"},
      // a block changing its parameter changes what EVAL was given
      {"PRIV := 1", "EVAL({|n| n := n + 41}, @PRIV)", "PRIV", "N 42", "N 42"},
      {"PRIV := 1", "EVAL({|a, n| n := a}, 9, @PRIV)", "PRIV", "N 9", "N 9"},
      // ... at once, and also when the block hands it on by reference
      {"PRIV := 1", "EVAL({|n| n++, M->PRIV}, @PRIV)", "PRIV", "N 2", "N 2"},
      {"PRIV := 1", "EVAL({|n| T_SETREF(@n, 6), n + M->PRIV}, @PRIV)", "PRIV", "N 7", "N 6"},
      // the routine's own private of that name does not take the reference
      {"PRIV := 1", "T_SHADOW(@PRIV, 3)", "PRIV", "C propia", "N 3"},
      // passing by reference hands over the value
      {"(PRIV := 4, A := {})", "(AADD(A, @PRIV), A[1] + PRIV)", "PRIV", "N 8", "N 4"},
      {"PRIV := 1", "T_ISREF(@PRIV)", "T_ISREF(PRIV)", "L T", "L F"},
  };
  for (const RefCase& c : cases) {
    errors.clear();
    xb::eval(c.setup);
    EXPECT_EQ(ev(c.call), c.expected_call) << c.call;
    EXPECT_EQ(ev(c.read), c.expected_read) << c.call;
    EXPECT_TRUE(errors.empty()) << c.call << ": " << (errors.empty() ? "" : errors[0].description);
  }
  EXPECT_FALSE(xb::var_exists("N"));
  xb::release_var("T_PUB");
}

TEST_F(EvalOrder, AReferenceReachesThePrivateThatHidesAPublic) {
  xb::declare_public("T_OCULTA", Value::str("publica"));
  {
    xb::PrivateFrame caller("LLAMADOR");
    xb::declare_private("T_OCULTA", Value::str("privada"));
    xb::PrivateFrame callee("LLAMADO");  // the private is visible from here
    EXPECT_EQ(ev("T_SETREF(@T_OCULTA, 'nueva')"), "C nueva");
    EXPECT_EQ(ev("T_OCULTA"), "C nueva");
  }
  EXPECT_EQ(ev("T_OCULTA"), "C publica");
  xb::release_var("T_OCULTA");
}

TEST_F(EvalOrder, OnlyAVariableIsPassedByReference) {
  for (const char* bad : {"T_SETREF(@F(), 1)", "T_SETREF(@A[1], 1)", "{@PRIV}", "T_SETREF(@1, 1)",
                          "T_SETREF(@ALIAS->CAMPO, 1)", "@PRIV", "T_SETREF(@, 1)"}) {
    errors.clear();
    xb::eval(bad);
    ASSERT_EQ(errors.size(), 1u) << bad;
    EXPECT_EQ(errors[0].gen_code, xb::EG_SYNTAX) << bad;
    EXPECT_EQ(xb::type_of(bad), "UE") << bad;
  }
  // A name that is no variable goes to the handler; its default passes NIL.
  errors.clear();
  EXPECT_EQ(ev("T_SETREF(@NO_EXISTE, 1)"), "U ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_NOVAR);
  EXPECT_FALSE(xb::var_exists("NO_EXISTE"));
}

}  // namespace
