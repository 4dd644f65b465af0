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
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "forms/prompt_dialog.h"
#include "kit/scripted_user.h"
#include "test_scripts.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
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
    std::string item;  // NO_PARTE of that row, for item lists
    bool has_columns = false;
    std::vector<std::string> kinds;  // APLICA of every row the list offers
  };
  static inline bool choose = false;
  static inline std::vector<Seen> seen;

  ListUser() { seen.clear(); }
  // Arms the next list; a list opened from another window the test's user
  // answers goes to that user, after its window.
  void next(bool take, kit::ScriptedUser* within = nullptr) {
    choose = take;
    if (standin()) return;
    kit::ScriptedUser* user = within;
    if (!user) {
      user_ = std::make_unique<kit::ScriptedUser>();
      user = user_.get();
    }
    user->on("EDITORVS").call([](kit::WindowView&) { ListUser::record(); }).press(take ? "&Seleccionar" : "&Cancelar");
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
    if (const int item = w.field_index("NO_PARTE"); item >= 0 && !w.eof()) s.item = xb::rtrim_text(w.get(item).s());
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
  ListUser list;
};

TEST_F(F4Lookup, TypedTextPlacesTheListAndAChoiceWritesTheCode) {
  struct Case {
    const char* var;
    const char* typed;
    const char* list_alias;
    const char* starts_on;  // the row the list opens on, which the choice takes
    const char* written;
    const char* call = "";  // F4 from a script line instead of the dispatcher
  } cases[] = {
      {"XCODIGO", "1.3.05.0", "MAESTRO", "1.3.05.05", "1.3.05.05"},  // by code
      {"XCODIGO", "caja gen", "MAESTRO", "1.1.05.05", "1.1.05.05"},  // by the name in NOMBRE
      {"XCODIGO", "1.1.10.0", "MAESTRO", "1.1.10.05", "1.1.10.05"},  // the chart's, not the bank card
      {"XPROV_CLI", "proveedor", "DIREC", "00013", "00013"},         // directory by name
      {"XPROV_CLI", "800123456", "DIREC", "00012", "00012"},         // directory by tax number
      // the variable passed by reference, or by name as older scripts do
      {"XCODIGO", "1.3.05.0", "MAESTRO", "1.3.05.05", "1.3.05.05", "_F4('G1', .T., @XCODIGO)"},
      {"XPROV_CLI", "proveedor", "DIREC", "00013", "00013", "_F4('G3', .T., 'XPROV_CLI')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.var) + " " + c.typed);
    const size_t width = xb::get_var(c.var).s().size();
    std::string typed = c.typed;
    typed.resize(width, ' ');
    xb::set_var(c.var, Value::str(typed));
    list.next(true);
    if (*c.call)
      EXPECT_TRUE(xb::eval(c.call).l());
    else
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
  EXPECT_EQ(ListUser::seen[0].kinds, std::vector<std::string>(75, " "));  // PRUEBA's accounting cards
  // In the banking area the same field lists the bank accounts only.
  xb::set_var("G_APL", Value::str("BAN"));
  list.next(false);
  common::ZQCONTRA("", "XCODIGO");
  ASSERT_EQ(ListUser::seen.size(), 2u);
  EXPECT_EQ(ListUser::seen[1].kinds, std::vector<std::string>{"B"});
}

TEST_F(F4Lookup, CancelLeavesTheFieldAndEveryCallerTableAsBefore) {
  // The caller browses the directory by name, scoped, related to the
  // chart (the list's own table).
  dbf::WorkArea& dir = area("DIREC");
  dbf::WorkArea& chart = area("MAESTRO");
  dbf::workareas().select(dir.number());
  dir.set_order(2);
  dir.set_scope(0, Value::str("C"));
  dir.set_scope(1, Value::str("P"));
  dir.add_relation(chart.number(), xb::compile_block("\"C\"+\"1.3.05.0500012\""), "\"C\"+\"1.3.05.0500012\"");
  dir.go_top();
  const uint32_t dir_record = dir.recno();
  // The related chart was then moved on its own, off the relation's record.
  chart.go_top();
  chart.skip(2);
  const uint32_t chart_record = chart.recno();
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
    EXPECT_EQ(chart.recno(), chart_record);
    EXPECT_EQ(chart.order(), 1);
    EXPECT_TRUE(chart.scope(0).is_nil());
    EXPECT_FALSE(xb::get_var("YA_HELP").l());
    EXPECT_TRUE(xb::get_var("TIT").is_nil());  // the list's title does not stay for other lists
    xb::set_var("XCODIGO", Value::str("CAJA" + std::string(16, ' ')));
  }
}

TEST_F(F4Lookup, NoListWhenNoneApplies) {
  // Every list's script of the company folder, marked: none may run.
  testsupport::TestScripts scripts(std::filesystem::current_path().string());
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (xb::upper_text(e.path().filename().string()).rfind("ZQDETG", 0) == 0) scripts.mark(e.path().filename().string());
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
  EXPECT_TRUE(testsupport::TestScripts::ran().empty());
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

// OAP3 as far as the abbreviation key reads it.
class KeyOptions : public xb::Object {
 public:
  std::string class_name() const override { return "TPUBLIC"; }
  bool send(const std::string& message, xb::Args&, Value& result) override {
    if (message != "LPUTF3") return false;
    result = Value::logical(put_f3);
    return true;
  }
  bool put_f3 = true;
};

TEST_F(F4Lookup, F3ExpandsAnAbbreviationInsteadOfAList) {
  auto options = std::make_shared<KeyOptions>();
  xb::declare_public("OAP3", Value::object(options), true);
  xb::declare_public("XCONCEPTO", Value::str("rc" + std::string(18, ' ')), true);
  xb::declare_public("XCODIGO", Value::str("fv" + std::string(18, ' ')), true);
  // The program folder's dictionary learns one abbreviation; then it is
  // closed, to be opened again when no area holds it.
  dbf::WorkArea& dict = area("DICDAT");
  EXPECT_TRUE(dict.append_blank());
  dict.put(dict.field_index("KEY"), Value::str("RC"));
  dict.put(dict.field_index("LINEA"), Value::str("RECIBO DE CAJA"));
  dict.commit();
  dbf::workareas().close(dict.number());
  xb::set_last_key(xb::K_F3);
  EXPECT_TRUE(common::ZQCONTRA("", "XCONCEPTO"));
  EXPECT_EQ(xb::get_var("XCONCEPTO").s(), "RECIBO DE CAJA      ");
  EXPECT_NE(dbf::workareas().find_alias("DICDAT"), 0);
  EXPECT_FALSE(common::ZQCONTRA("", "XCONCEPTO"));  // the text is no abbreviation: nothing changes
  EXPECT_EQ(xb::get_var("XCONCEPTO").s(), "RECIBO DE CAJA      ");
  EXPECT_TRUE(ListUser::seen.empty());
  // Without the option, or with F4 itself, F3's meaning does not apply.
  options->put_f3 = false;
  list.next(false);
  common::ZQCONTRA("", "XCODIGO");
  EXPECT_EQ(xb::get_var("XCODIGO").s(), "fv" + std::string(18, ' '));
  EXPECT_EQ(ListUser::seen.size(), 1u);
  xb::set_last_key(0);
}

TEST_F(F4Lookup, FromAValidationTheFieldBeforeGetsItsListOrANewDirectoryRecord) {
  static std::vector<std::string> added;  // MCLAVE seen by the directory's add action
  added.clear();
  xb::register_function("ZQINCDIR", [](xb::Args&) {
    added.push_back(xb::get_var("MCLAVE").s());
    return Value();
  });
  xb::declare_public("XNOMBRE", Value::str(std::string(10, ' ')), true);
  const Value mask = xb::eval("{{'Tercero:', 'XPROV_CLI'}, {'Nombre:', \"XNOMBRE;_F4('G3')\"}}");
  struct Case {
    const char* typed;    // in the field before
    bool list;            // the directory list opened
    const char* after;    // the field before afterwards
    const char* new_key;  // the key the add action received ("" none)
  } cases[] = {{"", true, "00000", ""}, {"00013", false, "00013", ""}, {"99999", false, "99999", "99999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    added.clear();
    ListUser::seen.clear();
    std::string typed = c.typed;
    typed.resize(5, ' ');
    xb::set_var("XPROV_CLI", Value::str(typed));
    xb::set_last_key(0);
    kit::ScriptedUser user;
    user.on("LEER_DATOS").set(102, "X").press("C&ontinuar");
    if (c.list) list.next(true, &user);
    EXPECT_TRUE(common::LEER_DATOS(mask, "Tercero"));
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_TRUE(list.done());
    EXPECT_EQ(ListUser::seen.size(), c.list ? 1u : 0u);
    EXPECT_EQ(xb::get_var("XPROV_CLI").s(), c.after);
    EXPECT_EQ(added, *c.new_key ? std::vector<std::string>{c.new_key} : std::vector<std::string>{});
  }
}

TEST_F(F4Lookup, TheItemListOpensOnTheCodeTheNameOrTheBarcodeTyped) {
  dbf::Table::create("PRUEBA/ITEMPRU.DBF", {{"NO_PARTE", 'C', 15}, {"NOMBRE", 'C', 30}, {"CODBRR", 'C', 13}});
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& items = dbf::workareas().open("PRUEBA/ITEMPRU.DBF", "DFAINV", o);
  items.order_create("PRUEBA/ITEMPRU1.CDX", "NO_PARTE", "NO_PARTE", "", false);
  items.order_create("PRUEBA/ITEMPRU2.CDX", "NOMBRE", "NOMBRE", "", false);
  for (const auto& row : std::vector<std::vector<const char*>>{{"A100", "TORNILLO HEXAGONAL", "7701234000011"},
                                                               {"B200", "TUERCA DE SEGURIDAD", "7701234000028"},
                                                               {"C300", "ARANDELA PLANA", "7709999000035"}}) {
    EXPECT_TRUE(items.append_blank());
    for (int f = 0; f < 3; ++f) items.put(f, Value::str(row[static_cast<size_t>(f)]));
    items.flush_record();
  }
  items.set_order(1);
  xb::declare_public("XNO_PARTE", Value::str(std::string(15, ' ')), true);
  struct Case {
    const char* typed;
    const char* starts_on;
  } cases[] = {{"B2", "B200"}, {"segur", "B200"}, {"7709999", "C300"}, {"nada de esto", "A100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string typed = c.typed;
    typed.resize(15, ' ');
    xb::set_var("XNO_PARTE", Value::str(typed));
    ListUser::seen.clear();
    list.next(false);
    EXPECT_FALSE(common::ZQCONTRA("", "XNO_PARTE"));
    ASSERT_EQ(ListUser::seen.size(), 1u);
    EXPECT_EQ(ListUser::seen[0].alias, "DFAINV");
    EXPECT_EQ(ListUser::seen[0].item, c.starts_on);
    EXPECT_EQ(xb::get_var("XNO_PARTE").s(), typed);  // cancelled: as typed
  }
}

}  // namespace
