// F4 lookups over the sample company: the group's script of the program
// folder sets up the list, the typed text places it, a choice writes the
// code back and nothing of the caller's tables moves.
#include "common/f4_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/core_tables.h"
#include "company_folder.h"
#include "script_stand_in.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// What the user does in the pick list. With the program's own list
// registered the scripted user presses its buttons; otherwise a stand-in
// list answers the same way. Either way the list starts where the lookup
// placed the table, and a choice takes that row.
class ListUser {
 public:
  struct Seen {
    std::string alias;
    std::string code;  // the current row's code when the list opened
    bool has_columns = false;
    std::vector<std::string> kinds;  // APLICA of every row the list offers
  };
  static inline bool choose = false;
  static inline std::vector<Seen> seen;

  ListUser() { seen.clear(); }
  // Arms the next list.
  void next(bool take) {
    choose = take;
    if (standin()) return;
    user_ = std::make_unique<kit::ScriptedUser>();
    user_->on("EDITORVS").call([](kit::WindowView&) { ListUser::record(); }).press(take ? "&Seleccionar" : "&Cancelar");
  }
  bool done() const { return !user_ || user_->done(); }

 private:
  // Registered once per process; false when the program's list is there.
  static bool standin() {
    static const bool registered = xb::register_function("EDITORVS", [](xb::Args&) {
      ListUser::record();
      dbf::WorkArea& w = *dbf::workareas().current();
      if (choose) {
        xb::set_var("TECLA", xb::get_var("SALIDA"));
        xb::set_var("LCANCSELE", Value::logical(false));
      } else {
        w.go_top();  // a cancelled list leaves the pointer where it was browsing
        xb::set_var("LCANCSELE", Value::logical(true));
      }
      return Value();
    });
    return registered;
  }
  static void record() {
    dbf::WorkArea& w = *dbf::workareas().current();
    Seen s;
    s.alias = w.alias();
    const int code = w.field_index(w.alias() == "DIREC" ? "CLAVE" : w.alias() == "DICDAT" ? "KEY" : "CODIGO");
    if (!w.eof() && code >= 0) s.code = xb::rtrim_text(w.get(code).s());
    s.has_columns = xb::get_var("B_M").is_array();
    const uint32_t here = w.recno();
    const int kind = w.field_index("APLICA");
    if (kind >= 0)
      for (w.go_top(); !w.eof(); w.skip(1)) s.kinds.push_back(w.get(kind).s());
    w.go_to(here);
    seen.push_back(s);
  }
  std::unique_ptr<kit::ScriptedUser> user_;
};

class F4Lookup : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("_FORM", Value::array(std::vector<Value>{}), true);
    ASSERT_TRUE(common::ZQABRE());
    xb::declare_public("SALIDA", Value::str("\r"), true);
    xb::declare_public("YA_HELP", Value::logical(false), true);
    xb::declare_public("G_APL", Value::str("CON"), true);
    xb::declare_public("G_CON", Value::str(""), true);
    xb::declare_public("XCODIGO", Value::str(std::string(20, ' ')), true);
    xb::declare_public("XPROV_CLI", Value::str(std::string(5, ' ')), true);
  }
  static dbf::WorkArea& area(const char* alias) { return *dbf::workareas().area(dbf::workareas().find_alias(alias)); }
  lookuptest::ScriptRunner scripts;
  ListUser list;
};

TEST_F(F4Lookup, TypedTextPlacesTheListAndAChoiceWritesTheCode) {
  struct Case {
    const char* var;
    const char* typed;
    const char* list_alias;
    const char* starts_on;  // the row the list opens on, which the choice takes
    const char* written;
  } cases[] = {
      {"XCODIGO", "1.3.05.0", "MAESTRO", "1.3.05.05", "1.3.05.05"},  // by code
      {"XCODIGO", "caja gen", "MAESTRO", "1.1.05.05", "1.1.05.05"},  // by the name in NOMBRE
      {"XCODIGO", "1.1.10.0", "MAESTRO", "1.1.10.05", "1.1.10.05"},  // the chart's, not the bank card
      {"XPROV_CLI", "proveedor", "DIREC", "00013", "00013"},         // directory by name
      {"XPROV_CLI", "800123456", "DIREC", "00012", "00012"},         // directory by tax number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.var) + " " + c.typed);
    const size_t width = xb::get_var(c.var).s().size();
    std::string typed = c.typed;
    typed.resize(width, ' ');
    xb::set_var(c.var, Value::str(typed));
    list.next(true);
    EXPECT_TRUE(common::ZQCONTRA("", c.var));
    EXPECT_TRUE(list.done());
    ASSERT_EQ(ListUser::seen.size(), 1u);
    EXPECT_EQ(ListUser::seen[0].alias, c.list_alias);
    EXPECT_TRUE(ListUser::seen[0].has_columns);
    EXPECT_EQ(ListUser::seen[0].code, c.starts_on);
    std::string written = c.written;
    written.resize(width, ' ');
    EXPECT_EQ(xb::get_var(c.var).s(), written);
    ListUser::seen.clear();
  }
}

TEST_F(F4Lookup, TheChartListOffersOnlyChartRows) {
  list.next(false);
  common::ZQCONTRA("", "XCODIGO");
  ASSERT_EQ(ListUser::seen.size(), 1u);
  EXPECT_EQ(ListUser::seen[0].kinds, std::vector<std::string>(65, " "));  // PRUEBA's accounting cards
  // In the banking area the same field lists the bank accounts only.
  xb::set_var("G_APL", Value::str("BAN"));
  list.next(false);
  common::ZQCONTRA("", "XCODIGO");
  ASSERT_EQ(ListUser::seen.size(), 2u);
  EXPECT_EQ(ListUser::seen[1].kinds, std::vector<std::string>{"B"});
}

TEST_F(F4Lookup, CancelLeavesTheFieldAndEveryCallerTableAsBefore) {
  // The caller browses the directory by name, scoped, related to the
  // chart, on its second record; the chart (the list's own table) is on
  // a customer card.
  dbf::WorkArea& dir = area("DIREC");
  dbf::WorkArea& chart = area("MAESTRO");
  chart.go_top();
  chart.skip(7);
  const uint32_t chart_record = chart.recno();
  dbf::workareas().select(dir.number());
  dir.set_order(2);
  dir.set_scope(0, Value::str("C"));
  dir.set_scope(1, Value::str("P"));
  dir.add_relation(chart.number(), xb::compile_block("\"C\"+\"1.3.05.0500012\""), "\"C\"+\"1.3.05.0500012\"");
  dir.go_top();
  const uint32_t dir_record = dir.recno();
  const std::string chart_after_relation = "1.3.05.0500012";
  // "CAJA" names the cash group first.
  xb::set_var("XCODIGO", Value::str("CAJA" + std::string(16, ' ')));
  for (bool take : {false, true}) {
    SCOPED_TRACE(take ? "choice" : "cancel");
    list.next(take);
    EXPECT_EQ(common::ZQCONTRA("", "XCODIGO"), take);
    EXPECT_TRUE(list.done());
    EXPECT_EQ(xb::get_var("XCODIGO").s(), take ? "1.1.05." + std::string(13, ' ') : "CAJA" + std::string(16, ' '));
    EXPECT_EQ(dbf::workareas().selected(), dir.number());
    EXPECT_EQ(dir.order(), 2);
    EXPECT_EQ(dir.scope(0).s(), "C");
    EXPECT_EQ(dir.scope(1).s(), "P");
    ASSERT_EQ(dir.relations().size(), 1u);
    EXPECT_EQ(dir.recno(), dir_record);
    EXPECT_EQ(xb::rtrim_text(chart.get(chart.field_index("CODIGO")).s()), chart_after_relation);
    EXPECT_EQ(chart.order(), 1);
    EXPECT_TRUE(chart.scope(0).is_nil());
    EXPECT_FALSE(xb::get_var("YA_HELP").l());
    xb::set_var("XCODIGO", Value::str("CAJA" + std::string(16, ' ')));
  }
  (void)chart_record;
}

TEST_F(F4Lookup, NoListWhenNoneApplies) {
  xb::declare_public("XNOMBRE", Value::str(std::string(20, ' ')), true);
  xb::declare_public("XVALOR", Value::integer(5), true);
  // Not a lookup variable; not a text; a list already open; the balance
  // rebuild running.
  EXPECT_FALSE(common::ZQCONTRA("", "XNOMBRE"));
  EXPECT_FALSE(common::ZQCONTRA("G1", "XVALOR"));
  xb::set_var("YA_HELP", Value::logical(true));
  EXPECT_FALSE(common::ZQCONTRA("", "XCODIGO"));
  xb::set_var("YA_HELP", Value::logical(false));
  xb::register_function("ZQCON65", [](xb::Args&) { return Value::logical(common::ZQCONTRA("", "XCODIGO")); });
  EXPECT_FALSE(xb::call_function("ZQCON65").l());
  // F4 inside a list the dispatcher opened does nothing either.
  {
    xb::PrivateFrame running("ZQCONTRA");
    xb::PrivateFrame list_open("EDITORVS");
    EXPECT_FALSE(common::ZQCONTRA("", "XCODIGO"));
    xb::call_function("ZQCONTRA", {Value(), Value(), Value(), Value(), Value::str("XCODIGO")});
  }
  EXPECT_TRUE(ListUser::seen.empty());
  EXPECT_TRUE(lookuptest::ScriptRunner::ran.empty());
}

TEST_F(F4Lookup, AFailingScriptIsReportedAndOpensNoListOverTheCallersTable) {
  // The items table is not open in this company: the item list's script
  // fails on its first line.
  xb::declare_public("XNO_PARTE", Value::str(std::string(15, ' ')), true);
  std::vector<std::string> reported;
  auto previous = xb::set_error_handler([&](xb::Error& e) {
    reported.push_back(e.description);
    return xb::ErrorAction::Default;
  });
  dbf::WorkArea& dir = area("DIREC");
  dbf::workareas().select(dir.number());
  dir.go_top();
  dir.skip(1);
  dir.set_order(2);
  const uint32_t record = dir.recno();
  EXPECT_FALSE(common::ZQCONTRA("", "XNO_PARTE"));
  xb::set_error_handler(previous);
  ASSERT_FALSE(reported.empty());
  EXPECT_NE(reported.front().find("DFAINV"), std::string::npos) << reported.front();
  EXPECT_TRUE(ListUser::seen.empty());
  EXPECT_EQ(dbf::workareas().selected(), dir.number());
  EXPECT_EQ(dir.order(), 2);  // the script's next line ordered the caller's table: put back
  EXPECT_EQ(dir.recno(), record);
  EXPECT_EQ(xb::get_var("XNO_PARTE").s(), std::string(15, ' '));
}

}  // namespace
