// A held work area (dbf::AreaHold) stays open whatever a script asks: every
// way a script closes a table is refused with a runtime error naming the
// table and the routine, and nothing of the area changes; once the last
// hold goes the area closes as any other.
#include <stdexcept>
#include <string>

#include "dbf/table.h"
#include "dbf_test_util.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class AreaHoldTest : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* name : {"items", "other"}) {
      dbf::Table::create(dir.file(std::string(name) + ".dbf"), {{"COD", 'C', 6, 0, 0}});
      dbf::OpenOptions opt;
      opt.new_area = true;
      dbf::WorkArea& a = W().open(dir.file(std::string(name) + ".dbf"), name, opt);
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str("A1"));
      a.commit();
      a.unlock_all();
    }
    xb::declare_public("CFILE", Value::str(dir.file("other.dbf")), true);
  }
  void TearDown() override {
    W().close_all();
    xb::release_var("CFILE");
    EngineTest::TearDown();
  }
  static dbf::WorkAreas& W() { return dbf::workareas(); }
  static dbf::WorkArea& items() { return *W().area_with_alias("ITEMS"); }

  // The runtime error a script line raises, "" when it ran.
  static std::string refusal(const std::string& line) {
    std::string told;
    const xb::ErrorHandler previous = xb::set_error_handler([&told](xb::Error& e) {
      told = std::to_string(e.gen_code) + " " + e.operation + ": " + e.description;
      return xb::ErrorAction::Default;
    });
    try {
      xb::eval(line);
    } catch (const xb::XbError& e) {
      told = std::to_string(e.error()->gen_code) + " " + e.error()->operation + ": " + e.error()->description;
    }
    xb::set_error_handler(previous);
    return told;
  }
};

TEST_F(AreaHoldTest, EveryWayAScriptClosesAHeldTableIsRefusedAndTheTableStaysAsItWas) {
  const struct {
    const char* line;
    const char* operation;
  } cases[] = {
      {"DBCLOSEAREA()", "DBCLOSEAREA"},
      {"ITEMS->(DBCLOSEAREA())", "DBCLOSEAREA"},
      {"DBCLOSEALL()", "DBCLOSEALL"},
      {"DBUSEAREA(.F., NIL, CFILE, 'OTHER2')", "DBUSEAREA"},
  };
  dbf::WorkArea& held = items();
  const int number = held.number();
  const dbf::AreaHold hold(held, "GRABAITEMFAC");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    W().select(number);
    const std::string told = refusal(c.line);
    EXPECT_EQ(told.rfind(std::to_string(xb::EG_CLOSE) + " " + c.operation + ": La tabla ITEMS (", 0), 0u) << told;
    EXPECT_NE(told.find("en uso por GRABAITEMFAC"), std::string::npos) << told;
    // The same object, open, on its record; and the other table still open.
    ASSERT_EQ(W().area_with_alias("ITEMS"), &held);
    held.go_top();
    EXPECT_EQ(held.get(0).s(), "A1    ");
    EXPECT_NE(W().area_with_alias("OTHER"), nullptr);
  }
  // Another area closes as ever while this one is held.
  EXPECT_EQ(refusal("OTHER->(DBCLOSEAREA())"), "");
  EXPECT_EQ(W().area_with_alias("OTHER"), nullptr);
}

TEST_F(AreaHoldTest, HoldsNestAndTheAreaClosesOnceTheLastGoes) {
  const int number = items().number();
  {
    const dbf::AreaHold outer(items(), "ZQCON43");
    {
      const dbf::AreaHold inner(items(), "BROWFICHA");
      EXPECT_EQ(*W().holder(number), "BROWFICHA");
    }
    EXPECT_EQ(*W().holder(number), "ZQCON43");
    EXPECT_NE(refusal("ITEMS->(DBCLOSEAREA())").find("en uso por ZQCON43"), std::string::npos);
  }
  EXPECT_EQ(W().holder(number), nullptr);
  EXPECT_EQ(refusal("ITEMS->(DBCLOSEAREA())"), "");
  EXPECT_EQ(W().area(number), nullptr);
}

// An error already leaving the routine is the one its caller hears: a
// guard's close on the way out leaves the held area open, silently.
TEST_F(AreaHoldTest, AnErrorUnwindingPastAHeldAreaLeavesItOpen) {
  const int number = items().number();
  struct CloseOnTheWayOut {
    int area;
    ~CloseOnTheWayOut() { dbf::workareas().close(area); }
  };
  const dbf::AreaHold hold(items(), "GRABAITEMINV");
  EXPECT_THROW(
      {
        CloseOnTheWayOut guard{number};
        throw std::runtime_error("disco lleno");
      },
      std::runtime_error);
  EXPECT_NE(W().area(number), nullptr);
}

}  // namespace
