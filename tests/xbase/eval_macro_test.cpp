// Macros (&name at compile time, &(expr) at run time), fields and aliases
// through the database hook, and object messages.
#include "eval_support.h"

#include <memory>
#include <string>
#include <vector>

#include "xbase/compiler/compile.h"
#include "xbase/compiler/nodes.h"
#include "xbase/database_hook.h"

namespace {

using evaltest::EvalTest;

TEST_F(EvalTest, MacroNameIsSubstitutedWhenCompiled) {
  xb::declare_private("CM_EXPR", xb::Value::str("1+2"));
  xb::declare_private("CM_FN", xb::Value::str("SIDE"));
  xb::declare_private("CM_NAME", xb::Value::str("CM_TARGET"));
  xb::declare_private("CM_WORD", xb::Value::str("mundo"));
  xb::declare_private("CM_NUM", xb::Value::integer(5));
  xb::register_function("T_SIDE2", [](xb::Args&) { return xb::Value::str("llamada"); });
  xb::declare_private("CM_SUFFIX", xb::Value::str("2"));
  const struct {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"&CM_EXPR * 2", "N 5"},            // text pasted, then compiled: 1+2*2
      {"T_&CM_FN.&CM_SUFFIX()", "C llamada"},  // a routine name built from pieces
      {"&CM_NAME := 7", "N 7"},
      {"CM_TARGET", "N 7"},
      {"'hola &CM_WORD'", "C hola mundo"},
      {"'hola &CM_WORD.!'", "C hola mundo!"},
      {"[&CM_WORD]", "C mundo"},
      {"'hola &CM_NONE'", "C hola &CM_NONE"},  // no such variable: kept
      {"'v &CM_NUM'", "C v &CM_NUM"},          // not text: kept
      {"&('CM' + '_WORD')", "C mundo"},
      {"&(CM_EXPR) + 1", "N 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(ev(c.expr), c.expected) << c.expr;
  EXPECT_TRUE(errors.empty()) << errors[0].description;
}

TEST_F(EvalTest, MacroExpressionsNest) {
  xb::declare_private("MN_A", xb::Value::str("'x'+'y'"));
  xb::declare_private("MN_B", xb::Value::str("&(MN_A) + 'z'"));
  EXPECT_EQ(ev("&(MN_B)"), "C xyz");
  EXPECT_EQ(ev("&( '&(' + '\"1\"' + ')' ) + 2"), "N 3");  // &("1") inside
  // Assignment through a macro built at run time.
  EXPECT_EQ(ev("(&('MN_' + 'C') := 3, MN_C)"), "N 3");
  EXPECT_TRUE(errors.empty());
}

TEST_F(EvalTest, MacroErrors) {
  xb::declare_private("ME_NUM", xb::Value::integer(5));
  xb::declare_private("ME_BAD", xb::Value::str("1 +"));
  ev("&ME_NUM");
  ev("&(ME_BAD)");
  ev("&ME_UNDEFINED");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_ARG);
  EXPECT_EQ(errors[1].gen_code, xb::EG_SYNTAX);
  EXPECT_EQ(errors[2].gen_code, xb::EG_NOVAR);
}

TEST_F(EvalTest, CacheIsKeyedByTheSubstitutedText) {
  xb::clear_eval_cache();
  xb::declare_private("CK_V", xb::Value::str("1"));
  EXPECT_EQ(ev("&CK_V + 1"), "N 2");
  xb::set_var("CK_V", xb::Value::str("5"));
  EXPECT_EQ(ev("&CK_V + 1"), "N 6");
  ev("1 + 1");  // the text the first macro gave: compiled already
  ev("2 + 2");
  ev("2 + 2");
  EXPECT_EQ(xb::eval_cache_size(), 3u);
  // The cache is bounded.
  for (int i = 0; i < 10000; ++i) xb::eval(std::to_string(i));
  EXPECT_LE(xb::eval_cache_size(), 8192u);
}

// A compiled program is shared by the cache and by the blocks made from it:
// dropping the cache leaves every block (and blocks made by blocks) whole.
TEST_F(EvalTest, BlocksOutliveTheCachedTextsTheyCameFrom) {
  xb::clear_eval_cache();
  xb::Value adder = xb::eval("{|x| {|y| x + y + 0.5}}");
  xb::declare_private("BO_V", xb::Value::str("BO_N"));
  xb::declare_private("BO_N", xb::Value::integer(4));
  xb::BlockPtr by_macro = xb::compile_block("&BO_V * 2");
  xb::BlockPtr plain = xb::compile_block("BO_N - 1");
  xb::clear_eval_cache();
  xb::Args one{xb::Value::integer(1)};
  xb::Value inner = adder.b()->call(one);
  xb::clear_eval_cache();
  xb::Args two{xb::Value::integer(2)};
  EXPECT_EQ(evaltest::show(inner.b()->call(two)), "N 3.5");
  xb::Args none;
  EXPECT_EQ(evaltest::show(by_macro->call(none)), "N 8");
  EXPECT_EQ(by_macro->text(), "&BO_V * 2");
  EXPECT_EQ(evaltest::show(plain->call(none)), "N 3");
  EXPECT_EQ(plain->text(), "BO_N - 1");
  EXPECT_EQ(inner.b()->text(), "{|y| x + y + 0.5}");
  EXPECT_TRUE(errors.empty());
}

// A program and its nodes go once nothing holds them: neither the program's
// own block literals nor the block values they made keep it alive.
TEST_F(EvalTest, AProgramGoesWithTheLastBlockMadeFromIt) {
  xb::clear_eval_cache();
  std::weak_ptr<xb::compiler::Program> watch;
  xb::Value inner;
  {
    xb::compiler::ProgramPtr p = xb::compiler::compile("{|x| {|y| x + y}}");
    watch = p;
    xb::Value outer = xb::compiler::run_program(*p);
    xb::Args one{xb::Value::integer(1)};
    inner = outer.b()->call(one);
  }
  xb::clear_eval_cache();
  xb::Args two{xb::Value::integer(2)};
  EXPECT_EQ(evaltest::show(inner.b()->call(two)), "N 3");
  inner = xb::Value();
  EXPECT_TRUE(watch.expired());
  {
    xb::compiler::ProgramPtr p = xb::compiler::compile("{|| 1}");
    watch = p;
  }
  xb::clear_eval_cache();
  EXPECT_TRUE(watch.expired());
}

// Blocks kept while the cache drops generation after generation of one-off
// texts: the memory freed programs leave is handed to new texts, never the
// memory of a program a block still holds.
TEST_F(EvalTest, HeldBlocksStayWholeWhileTheCacheTurnsOver) {
  xb::clear_eval_cache();
  xb::declare_private("HB_N", xb::Value::integer(3));
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"HB_N * 2", "N 6"},
      {"'ab' + 'cd'", "C abcd"},
      {"{|x| x + HB_N}", "N 13"},  // called with 10 below
      {"IIF(HB_N > 2, 'si', 'no') + STR(HB_N, 3)", "C si  3"},
      // Long enough for its nodes to overflow into further arena chunks.
      {"((((HB_N + 1) * 2 - 3) * 5 + HB_N * HB_N - (HB_N + 1) * (HB_N - 1)) + LEN('" + std::string(10, 'x') +
           "') + LEN(\"" + std::string(300, 'y') + "\"))",
       "N 336"},
  };
  std::vector<xb::BlockPtr> held;
  for (const auto& c : cases) held.push_back(xb::compile_block(c.text));
  for (int i = 0; i < 20000; ++i) xb::compile_block("HB_N + " + std::to_string(i) + " * (" + std::to_string(i) + ")");
  xb::Args none;
  xb::Args ten{xb::Value::integer(10)};
  for (size_t k = 0; k < held.size(); ++k) {
    xb::Value v = held[k]->call(none);
    if (v.type() == xb::Type::Block) v = v.b()->call(ten);
    EXPECT_EQ(evaltest::show(v), cases[k].expected) << cases[k].text;
    EXPECT_EQ(held[k]->text(), cases[k].text);
  }
  EXPECT_LE(xb::eval_cache_size(), 8192u);
  EXPECT_TRUE(errors.empty());
}

// Two work areas, "ART" (selected first) and "CLI", for field references.
class FakeAreas : public xb::DatabaseHook {
 public:
  std::map<std::string, std::map<std::string, xb::Value>> areas{
      {"ART", {{"CODIGO", xb::Value::str("A001")}, {"PRECIO", xb::Value::num(12.5, 10, 2)}}},
      {"CLI", {{"CODIGO", xb::Value::str("C9")}, {"NOMBRE", xb::Value::str("Pérez")}}},
  };
  std::vector<std::string> order{"ART", "CLI"};
  int current = 1;

  std::map<std::string, xb::Value>* area(std::string_view alias) {
    if (alias.empty()) return &areas[order[static_cast<size_t>(current - 1)]];
    auto it = areas.find(std::string(alias));
    return it == areas.end() ? nullptr : &it->second;
  }
  bool get_field(std::string_view alias, std::string_view field, xb::Value& out) override {
    auto* a = area(alias);
    if (!a) return false;
    auto it = a->find(std::string(field));
    if (it == a->end()) return false;
    out = it->second;
    return true;
  }
  bool put_field(std::string_view alias, std::string_view field, const xb::Value& v) override {
    auto* a = area(alias);
    if (!a || !a->count(std::string(field))) return false;
    (*a)[std::string(field)] = v;
    return true;
  }
  int select_alias(std::string_view alias) override {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == alias) {
        int prev = current;
        current = static_cast<int>(i) + 1;
        return prev;
      }
    return -1;
  }
  void select_area(int a) override { current = a; }
};

class FieldTest : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    xb::set_database_hook(&db);
  }
  void TearDown() override {
    xb::set_database_hook(nullptr);
    EvalTest::TearDown();
  }
  FakeAreas db;
};

TEST_F(FieldTest, NamesFallBackToFieldsOfTheCurrentArea) {
  EXPECT_EQ(ev("CODIGO"), "C A001");
  EXPECT_EQ(ev("PRECIO * 2"), "N 25.00");
  EXPECT_EQ(ev("CLI->NOMBRE"), "C Pérez");
  EXPECT_EQ(ev("cli->codigo"), "C C9");
  EXPECT_EQ(ev("FIELD->CODIGO"), "C A001");
  EXPECT_EQ(ev("CLI->(CODIGO + NOMBRE)"), "C C9Pérez");
  EXPECT_EQ(db.current, 1) << "alias->(expr) selects back";
  EXPECT_EQ(ev("('CLI')->NOMBRE"), "C Pérez");
  xb::declare_private("FT_ALIAS", xb::Value::str("CLI"));
  EXPECT_EQ(ev("&FT_ALIAS->CODIGO"), "C C9");
  // A variable hides a field; M-> reads only variables.
  xb::declare_private("CODIGO", xb::Value::str("var"));
  EXPECT_EQ(ev("CODIGO"), "C var");
  EXPECT_EQ(ev("FIELD->CODIGO"), "C A001");
  EXPECT_EQ(ev("M->CODIGO"), "C var");
  EXPECT_EQ(ev("MEMVAR->CODIGO"), "C var");
  EXPECT_TRUE(errors.empty());
}

// One compiled name, run while variables of that name come and go: each
// run sees what is visible then (a variable, else the field), and an
// assignment goes to the visible variable, never to the field.
TEST_F(FieldTest, ACompiledNameFollowsVariablesCreatedAndRemovedAfterIt) {
  xb::BlockPtr read = xb::compile_block("CODIGO");
  xb::BlockPtr read_memvar = xb::compile_block("M->CODIGO");
  xb::BlockPtr write = xb::compile_block("CODIGO := CODIGO + '+'");
  xb::Args none;
  auto run = [&](const xb::BlockPtr& b) { return evaltest::show(b->call(none)); };
  EXPECT_EQ(run(read), "C A001");
  {
    xb::PrivateFrame routine("RUTINA");
    routine.declare("CODIGO", xb::Value::str("p"));
    EXPECT_EQ(run(read), "C p");
    EXPECT_EQ(run(write), "C p+");
    {
      xb::PrivateFrame inner("INTERNA");
      inner.declare("CODIGO", xb::Value::str("q"));
      EXPECT_EQ(run(read), "C q");
      EXPECT_EQ(run(write), "C q+");
      EXPECT_EQ(run(read_memvar), "C q+");
    }
    EXPECT_EQ(run(read), "C p+");
    EXPECT_EQ(run(read_memvar), "C p+");
  }
  EXPECT_EQ(run(read), "C A001");
  EXPECT_EQ(errors.size(), 0u);
  run(read_memvar);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].description, "Variable no definida: CODIGO");
  // With no variable, the assignment creates a private of the running
  // routine; releasing it shows the field again.
  EXPECT_EQ(run(write), "C A001+");
  EXPECT_EQ(run(read), "C A001+");
  xb::release_var("CODIGO");
  EXPECT_EQ(run(read), "C A001");
  EXPECT_EQ(db.areas["ART"]["CODIGO"].s(), "A001");
}

TEST_F(FieldTest, FieldAssignmentAndErrors) {
  EXPECT_EQ(ev("CLI->NOMBRE := 'Gómez'"), "C Gómez");
  EXPECT_EQ(db.areas["CLI"]["NOMBRE"].s(), "Gómez");
  EXPECT_EQ(ev("FIELD->PRECIO += 1"), "N 13.50");
  ev("NOAREA->X");
  ev("CLI->NOPE");
  ev("NOAREA->(1)");
  ev("M->NOT_A_VAR");
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_NOALIAS);
  EXPECT_EQ(errors[0].description, "Alias no definido: NOAREA");
  EXPECT_EQ(errors[1].gen_code, xb::EG_NOVAR);
  EXPECT_EQ(errors[1].description, "Variable no definida: CLI->NOPE");
  EXPECT_EQ(errors[2].gen_code, xb::EG_NOALIAS);
  EXPECT_EQ(errors[3].gen_code, xb::EG_NOVAR);
  EXPECT_EQ(db.current, 1);
}

// A container answering NAME / _NAME, CNT / _CNT and SUMA(a, b).
class Box : public xb::Object {
 public:
  std::map<std::string, xb::Value> members{{"NAME", xb::Value::str("caja")}, {"CNT", xb::Value::integer(1)}};
  std::string class_name() const override { return "TBOX"; }
  bool send(const std::string& m, xb::Args& args, xb::Value& result) override {
    if (m == "SUMA") {
      result = xb::Value::num(xb::arg(args, 0).n() + xb::arg(args, 1).n());
      return true;
    }
    if (!m.empty() && m[0] == '_' && members.count(m.substr(1))) {
      members[m.substr(1)] = xb::arg(args, 0);
      result = xb::arg(args, 0);
      return true;
    }
    auto it = members.find(m);
    if (it == members.end()) return false;
    result = it->second;
    return true;
  }
};

TEST_F(EvalTest, ObjectMessages) {
  auto box = std::make_shared<Box>();
  xb::declare_private("OBOX", xb::Value::object(box));
  EXPECT_EQ(ev("OBOX:name"), "C caja");
  EXPECT_EQ(ev("OBOX:NAME := 'otra'"), "C otra");
  EXPECT_EQ(box->members["NAME"].s(), "otra");
  EXPECT_EQ(ev("OBOX:SUMA(2, 3)"), "N 5");
  EXPECT_EQ(ev("(OBOX:CNT += 1, OBOX:CNT++, OBOX:CNT)"), "N 3");
  EXPECT_EQ(ev("{OBOX}[1]:NAME"), "C otra");
  ev("OBOX:NOPE");
  ev("(1):NAME");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].gen_code, xb::EG_NOMETHOD);
  EXPECT_EQ(errors[0].description, "Mensaje no reconocido: NOPE");
  EXPECT_EQ(errors[1].gen_code, xb::EG_NOMETHOD);
}

}  // namespace
