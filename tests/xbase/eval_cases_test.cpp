// Expression -> (type, printed value): the forms of the language end to end.
#include "eval_support.h"

namespace {

using evaltest::EvalTest;

// One table row: the expression text and what ev prints for it, the type letter, a blank, then the
// value; TypeOfText reuses the struct with only a type code as the expected text.
struct Case {
  const char* expr;
  const char* expected;
};

// Decimals follow the operands: a product carries the sum of their decimals (1.5*2 gives 3.0,
// 0.1*0.25 gives 0.025), a sum carries the larger count (1.25+1.5 gives 2.75), and division and
// powers print two places. Unary minus binds tighter than the power (-2^2 gives 4.00), and powers
// group from the left (2^3^2 is 8^2, giving 64.00).
const Case kCases[] = {
    // constants and literal arrays
    {"'abc'", "C abc"}, {"\"a'b\"", "C a'b"}, {"[x\"y]", "C x\"y"}, {"123", "N 123"},
    {"1.50", "N 1.50"}, {".5", "N 0.5"}, {".T.", "L T"}, {".y.", "L T"}, {".f.", "L F"},
    {".N.", "L F"}, {"NIL", "U "}, {"", "U "}, {"{}", "A 0"}, {"{1,,3}", "A 3"},
    {"{1,,3}[2]", "U "}, {"{1,2,{3}}[3][1]", "N 3"}, {"{{1,2},{3,4}}[2,1]", "N 3"},
    {"1 && a comment", "N 1"},
    // arithmetic and the decimals each operator carries
    {"1+2*3", "N 7"}, {"(1+2)*3", "N 9"}, {"10/4", "N 2.50"}, {"10/2", "N 5.00"},
    {"1.5*2", "N 3.0"}, {"0.1*0.25", "N 0.025"}, {"1.25+1.5", "N 2.75"}, {"1.5+1", "N 2.5"},
    {"3-1.125", "N 1.875"}, {"7%3", "N 1"}, {"-7%3", "N -1"}, {"7.5%2", "N 1.50"},
    {"2**3", "N 8.00"}, {"2^3^2", "N 64.00"}, {"-2^2", "N 4.00"}, {"- -1", "N 1"},
    {"+5", "N 5"}, {"-1.50", "N -1.50"}, {"1.AND.2", ""},
    // texts
    {"'ab'+'cd'", "C abcd"}, {"'ab  '-'cd'", "C abcd  "}, {"'a' $ 'cab'", "L T"},
    {"'' $ 'abc'", "L F"}, {"'x' $ 'abc'", "L F"},
    // dates
    {"T_DATE(2024,1,31)+1", "D 20240201"}, {"1+T_DATE(2024,1,1)", "D 20240102"},
    {"T_DATE(2024,1,1)-1", "D 20231231"}, {"T_DATE(2024,3,1)-T_DATE(2024,2,1)", "N 29"},
    {"T_DATE(2024,1,2) > T_DATE(2024,1,1)", "L T"},
    // comparisons (SET EXACT OFF)
    {"'ABC'='AB'", "L T"}, {"'AB'='ABC'", "L F"}, {"'ABC'=='AB'", "L F"}, {"'ABC'=='ABC'", "L T"},
    {"'ABC'!='AB'", "L F"}, {"'ABC'<>'ABD'", "L T"}, {"'ABC'#'ABC'", "L F"}, {"'x'=''", "L T"},
    {"1<2", "L T"}, {"2<=2", "L T"}, {"3>4", "L F"}, {"'B'>='A'", "L T"}, {"NIL==NIL", "L T"},
    {"1==NIL", "L F"}, {"1!=NIL", "L T"}, {".F.<.T.", "L T"}, {"1=1.0", "L T"},
    // logic with short-circuit; .NOT. binds looser than comparisons
    {".T. .AND. .F.", "L F"}, {".T. .OR. .F.", "L T"}, {".NOT. .T.", "L F"}, {"!.F.", "L T"},
    {"!1=2", "L T"}, {".F. .AND. NO_SUCH_VAR", "L F"}, {".T. .OR. 1/0", "L T"},
    {"IIF(.T.,1,1/0)", "N 1"}, {"IF(.F.,'a','b')", "C b"}, {"IIF(.F.,1)", "U "},
    // assignments, also inside lists
    {"(x1:=5, x1+=2, x1*=3, x1)", "N 21"}, {"(x2:=10, x2-=4, x2/=2, x2)", "N 3.00"},
    {"(x3:=1, x3++, x3)", "N 2"}, {"(x4:=1, x4++)", "N 1"}, {"(x5:=1, ++x5)", "N 2"},
    {"(x6:=5, --x6)", "N 4"}, {"(x7:=2, x7^=3)", "N 8.00"}, {"(x8:=7, x8%=4)", "N 3"},
    {"(a1:={1,2}, a1[2]:=9, a1[2])", "N 9"}, {"(a2:={{1}}, a2[1,1]+=4, a2[1][1])", "N 5"},
    {"(s1:='ab', s1+='c')", "C abc"}, {"(y1:=y2:=7, y1+y2)", "N 14"},
    {"(d1:=T_DATE(2024,1,1), d1++, d1)", "D 20240102"},
    {"(a3:={1}, a4:=a3, a4[1]:=2, a3[1])", "N 2"},
    // blocks: parameters are local, inner blocks keep outer parameters
    {"EVAL({|a,b| a+b}, 2, 3)", "N 5"}, {"EVAL({|| 1, 2, 3})", "N 3"}, {"EVAL({|a| a})", "U "},
    {"EVAL({|a| a:=a*2, a}, 4)", "N 8"}, {"EVAL(EVAL({|x| {|y| x+y}}, 10), 5)", "N 15"},
    {"EVAL({|x| EVAL({|x| x*2}, x+1)}, 3)", "N 8"}, {"EVAL({|| })", "U "},
    {"{|a, b| a}", "B {|a, b| a}"}, {"T_ARGC(1,,3)", "N 3"}, {"T_ARGC()", "N 0"},
    // core routines
    {"LEN('hola')", "N 4"}, {"LEN({1,2})", "N 2"}, {"VALTYPE('x')", "C C"}, {"VALTYPE(NIL)", "C U"},
    {"VALTYPE({|| 1})", "C B"}, {"EMPTY('  ')", "L T"}, {"EMPTY(0)", "L T"}, {"EMPTY({1})", "L F"},
    {"TYPE('1+1')", "C N"}, {"PROCNAME()", "C TEST"},
};

// Each row clears the recorded errors first, so an error is charged to its own expression and
// never to an earlier row.
TEST_F(EvalTest, ExpressionTable) {
  for (const Case& c : kCases) {
    errors.clear();
    std::string got = ev(c.expr);
    // Such a row skips both checks below, so neither its printed result nor the errors it raised
    // are tested.
    if (*c.expected == 0) continue;  // only "does not crash" for this row
    EXPECT_EQ(got, c.expected) << c.expr;
    // A right result that was reached through the error handler still fails the row.
    EXPECT_TRUE(errors.empty()) << c.expr << ": " << (errors.empty() ? "" : errors[0].description);
  }
}

// With exact on, "=" compares whole texts, so 'ABC'='AB' turns false; the table above is written
// for exact off.
TEST_F(EvalTest, ExactSettingChangesPrefixEquality) {
  xb::settings().exact = true;
  EXPECT_EQ(ev("'ABC'='AB'"), "L F");
  EXPECT_EQ(ev("'AB '='AB'"), "L T");  // trailing blanks do not count under "="
  // "==" stays strict under either setting: the trailing blank makes the two texts differ.
  EXPECT_EQ(ev("'AB '=='AB'"), "L F");
}

// With decimals set to 4, 10/4 prints four places instead of the two that the table expects.
TEST_F(EvalTest, DivisionFollowsSetDecimals) {
  xb::settings().decimals = 4;
  EXPECT_EQ(ev("10/4"), "N 2.5000");
}

TEST_F(EvalTest, TypeOfText) {
  // Texts that do not compile, including a PUBLIC statement, get UE. Calls to T_SIDE and T_DATE
  // get UI, while LEN and VALTYPE get the type of their result. Texts that compile but fail when
  // run, such as 'a'+1, 1/0 or an undefined name, get a plain U.
  const Case cases[] = {
      {"1+1", "N"}, {"'a'", "C"}, {"{1}", "A"}, {"{||1}", "B"}, {".T.", "L"}, {"NIL", "U"},
      {"", "U"}, {"UNDEF_VAR_X", "U"}, {"'a'+1", "U"}, {"{1}[5]", "U"}, {"1+", "UE"},
      {"(", "UE"}, {"'abc", "UE"}, {"UNDEF_FN()", "U"}, {"T_SIDE()", "UI"}, {"LEN('ab')", "N"},
      {"VALTYPE(1)", "C"}, {"T_DATE(2024,1,1)", "UI"}, {"1/0", "U"}, {"PUBLIC TY_NEVER", "UE"},
  };
  for (const Case& c : cases) EXPECT_EQ(xb::type_of(c.expr), c.expected) << c.expr;
  // type_of folds every failure into the code it returns, even failures that only show up at run
  // time.
  EXPECT_TRUE(errors.empty()) << "TYPE must not reach the error handler";
  // The PUBLIC text was rejected as UE, and it must not have declared the variable along the way.
  EXPECT_FALSE(xb::var_exists("TY_NEVER"));
}

TEST_F(EvalTest, MayCallSeesEveryWayATextCanRunARoutine) {
  struct MayCase {
    const char* text;
    bool may;
  };
  // Plain fields, aliased fields, IIF and standard functions that run no code answer false. A call
  // to the named routine answers true, in any case of letters and under any nesting. So does
  // anything that can run other code: program routines, EVAL, TYPE, blocks, both macro forms and
  // object messages. A text that does not compile also answers true.
  const MayCase cases[] = {
      {"COD", false},
      {"COD+SUBSTR(DTOS(FECHA),3,6)", false},
      {"UPPER(NOMBRE)+STR(GRUPO,3)", false},
      {"IIF(GRUPO>1,COD,NOMBRE)", false},
      {"OTRA->COD+COD", false},
      {"DELETED()", true},
      {"!DELETED()", true},
      {"deleted()", true},
      {"IIF(DELETED(),'X','A')+COD", true},
      {"OTRA->(DELETED())", true},
      {"T_SIDE()+COD", true},               // a routine of the program may read anything
      {"EVAL(bBloque)", true},              // not a standard function that runs no code
      {"TYPE('DELETED()')", true},          // TYPE runs the text it is given
      {"{|| DELETED()}", true},             // a block
      {"&(cTexto)", true},                  // a run-time macro
      {"&cNombre", true},                   // a compile-time macro
      {"oObjeto:Marca()", true},            // an object message
      {"COD+", true},                       // does not compile
  };
  for (const MayCase& c : cases) EXPECT_EQ(xb::may_call(c.text, "DELETED"), c.may) << c.text;
  // RECNO() is harmless when the question is about DELETED, but it counts when the routine asked
  // about is RECNO itself.
  EXPECT_FALSE(xb::may_call("RECNO()", "DELETED"));
  EXPECT_TRUE(xb::may_call("RECNO()", "RECNO"));
  EXPECT_TRUE(errors.empty()) << "the question must not reach the error handler";
}

TEST_F(EvalTest, ArraysAreSharedAndBoundsChecked) {
  // The assignment yields the array itself, so a and ar hold the same array, and the change made
  // through ar shows in a.
  xb::Value a = xb::eval("(ar := {1, 2, 3})");
  xb::eval("ar[2] := 'b'");
  ASSERT_TRUE(a.is_array());
  // items counts from zero, so the language's element 2 is items[1].
  EXPECT_EQ(a.a()->items[1].s(), "b");
  // Index 4 of a three-item array and index 0 are both out of bounds, while a second subscript on
  // a number element is an argument error. That gives three errors in this order.
  xb::eval("ar[4] := 1");
  xb::eval("ar[0]");
  xb::eval("ar[1, 1]");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_BOUND);
  EXPECT_EQ(errors[1].gen_code, xb::EG_BOUND);
  EXPECT_EQ(errors[2].gen_code, xb::EG_ARG);
}

}  // namespace
