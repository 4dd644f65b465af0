// Evaluation and loop helpers of the scripts, and the check hook.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/script_helpers.h"
#include "company_folder.h"
#include "test_scripts.h"
#include "dbf/table.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

TEST(ScriptHelpers, EvaluaIsTrueForNothingAndTheValueOtherwise) {
  EXPECT_TRUE(common::EVALUA("").l());
  EXPECT_TRUE(common::EVALUA("   ").l());
  EXPECT_FALSE(common::EVALUA("1 > 2").l());
  EXPECT_EQ(xb::call_function("EVALUA", {Value::str("2 * 21")}).n(), 42);
}

TEST(ScriptHelpers, CicloRunsTheListInOrderWhileTheConditionHolds) {
  xb::declare_public("nVeces", Value::integer(0), true);
  xb::declare_public("cRastro", Value::str(""), true);
  xb::call_function("CICLO", {Value::str("{nVeces := nVeces + 1, cRastro := cRastro + STR(nVeces, 1)}"),
                              Value::str("nVeces < 3")});
  EXPECT_EQ(xb::get_var("cRastro").s(), "123");
  // A condition false from the start evaluates nothing.
  common::CICLO("cRastro := 'tocado'", ".F.");
  EXPECT_EQ(xb::get_var("cRastro").s(), "123");
}

// The check script and the directory hook's script, run by the program's
// runner from the company folder; what they do is decided by the test
// through the public cDecide, which their one line runs.
struct CheckScript {
  testsupport::TestScripts scripts{std::filesystem::current_path().string()};
  CheckScript() {
    scripts.write("ZQCHECK", {"&cDecide"});
    scripts.write("ZQdir41.ZQ", {"&cDecide"});
  }
  static size_t runs() { return testsupport::TestScripts::ran().size(); }
  static std::string last() { return testsupport::TestScripts::ran().back(); }
};

TEST(ScriptHelpers, ChekpasRunsTheCheckScriptOnlyForFalseAndNeverEvaluatesTheText) {
  CheckScript script;
  xb::declare_public("cDecide", Value::str("NIL"), true);
  xb::declare_public("VZQC", Value::str("caché"), true);
  xb::declare_public("lTocado", Value::logical(false), true);
  EXPECT_TRUE(xb::call_function("CHEKPAS", {Value::str(".f. .OR. (lTocado := .T.)")}).l());
  EXPECT_EQ(CheckScript::runs(), 1u);
  EXPECT_EQ(CheckScript::last(), "ZQCHECK");
  EXPECT_TRUE(xb::get_var("VZQC").is_nil());
  EXPECT_FALSE(xb::get_var("lTocado").l());  // the text came from a file: it is not run
  xb::declare_public("cDecide", Value::str("NO_SEGUIR := .T."), true);
  EXPECT_FALSE(common::CHEKPAS(".F."));
  EXPECT_EQ(CheckScript::runs(), 2u);
  for (const char* other : {".T.", "", "F", "  .F."}) {
    EXPECT_FALSE(common::CHEKPAS(other)) << other;
  }
  EXPECT_EQ(CheckScript::runs(), 2u);
}

TEST(ScriptHelpers, TheDirectoryHookRunsItsScriptAfresh) {
  CheckScript script;
  xb::declare_public("cDecide", Value::str("NIL"), true);
  xb::declare_public("VZQDT", Value::str("líneas de la vez anterior"), true);
  xb::call_function("ZQDIR41");
  EXPECT_EQ(CheckScript::runs(), 1u);
  EXPECT_EQ(CheckScript::last(), "ZQdir41.ZQ");
  EXPECT_TRUE(xb::get_var("VZQDT").is_nil());
}

class ReadCur : public companytest::CompanyTest {};

TEST_F(ReadCur, WaitsForTheRecordAndLeavesItUnlocked) {
  dbf::Table::create("cuentas.dbf", {{"CODIGO", 'C', 5, 0, 0}});
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& w = dbf::workareas().open("cuentas.dbf", "CUENTAS", o);
  EXPECT_TRUE(w.append_blank());
  w.put(0, Value::str("1105"));
  w.unlock_all();
  w.go_top();
  xb::call_function("READCUR");
  // Another terminal can take the record at once: nothing was left locked.
  auto other = dbf::Table::open("cuentas.dbf", true, false);
  EXPECT_TRUE(other->lock_record(1));
  other.reset();
  w.skip(1);  // at the end nothing is locked or waited for
  xb::call_function("READCUR");
  EXPECT_TRUE(w.eof());
}

}  // namespace
