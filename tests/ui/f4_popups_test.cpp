// The F4 pop-ups over real tables and the installed lookup scripts: a code
// confirmed with Enter stands, F4 opens the pick list of the cards, a
// choice reaches the variable and, under the record lock, the caller's
// record; a cancel writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/f4_popups.h"
#include "test_scripts.h"
#include "ui_test_support.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class F4Popups : public ::testing::Test {
 protected:
  void SetUp() override {
    // The popups run as inside the option that opens them: the privates
    // they and their scripts create (TECLA, ...) end with the test instead
    // of hiding the publics of the tests that follow in this process.
    frame_.emplace("F4POPUPS");
    char tmpl[] = "/tmp/zqf4-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    xb::settings().deleted = true;
    kit::clear_keys();
    const std::string program = (std::filesystem::path(ZQ_BINARY_DIR) / "program").string();
    kit::set_program_folder(program);
    // The installed lookup scripts, run by the program's runner from the
    // test's folder.
    scripts_.emplace(dir_);
    for (const char* name : {"zqDetG1.zq", "zqDetG.zq", "zqDetG2.zq"}) scripts_->copy_from(program, name);
    xb::register_functions({
        {"BUSNOM", [](xb::Args& a) { return Value::str("Cuenta " + xb::arg(a, 0).s()); }},
    });
    dbf::OpenOptions opt;
    opt.new_area = true;
    const std::string chart = dir_ + "/zqmae.dbf";
    dbf::Table::create(chart, {{"APLICA", 'C', 1}, {"CODIGO", 'C', 20}, {"MARCA", 'L', 1}});
    dbf::WorkArea& m = dbf::workareas().open(chart, "MAESTRO", opt);
    for (const char* row : {" 1105", " 1110", "B1110", " 2205"}) {
      ASSERT_TRUE(m.append_blank());
      m.put(0, Value::str(std::string(row, 1)));
      m.put(1, Value::str(row + 1));
      m.commit();
      m.unlock_all();
    }
    m.order_create(dir_ + "/zqmaex1.cdx", "ZQMAEX1", "APLICA+CODIGO", "", false);
    const std::string moves = dir_ + "/movs.dbf";
    dbf::Table::create(moves, {{"CUENTA", 'C', 20}, {"VALOR", 'N', 10, 2}});
    dbf::WorkArea& v = dbf::workareas().open(moves, "MOVS", opt);
    ASSERT_TRUE(v.append_blank());
    v.put(0, Value::str("9999"));
    v.commit();
    v.unlock_all();
    dbf::workareas().select(v.number());
    xb::declare_public("MCUENTA", Value(), true);
    xb::declare_public("LCANCSELE", Value::logical(false), true);
    xb::declare_public("B_M", Value(), true);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    kit::set_program_folder({});
    xb::settings() = xb::Settings();
    xb::set_last_key(0);
    scripts_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    frame_.reset();
  }
  static dbf::WorkArea& moves() { return *dbf::workareas().area(dbf::workareas().find_alias("MOVS")); }
  static std::string written() { return xb::rtrim_text(moves().get(0).s()); }
  static std::string padded(const std::string& code) { return code + std::string(20 - code.size(), ' '); }
  std::string dir_;
  std::optional<xb::PrivateFrame> frame_;
  std::optional<testsupport::TestScripts> scripts_;
};

TEST_F(F4Popups, ACodeConfirmedWithEnterThatTheChartHoldsStandsWithoutAList) {
  xb::set_last_key(xb::K_ENTER);
  kit::ScriptedUser user;  // no window may open
  EXPECT_TRUE(ui::F4GENERAL_(padded("1110"), "MCUENTA", "G1"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("MCUENTA").s(), padded("1110"));
  EXPECT_EQ(written(), "9999");
  EXPECT_EQ(testsupport::TestScripts::ran(), (std::vector<std::string>{"zqDetG1.zq", "zqDetG.zq"}));
  EXPECT_TRUE(xb::get_var("GRUPO1").l());
  EXPECT_FALSE(xb::get_var("GRUPO3").l());
}

TEST_F(F4Popups, AChoiceFromTheCardsReachesTheVariableAndTheCallersRecordUnderItsLock) {
  struct Case {
    const char* how;
    std::string variable, record;
    bool lcancsele;
  } cases[] = {
      {"Seleccionar", padded("1110"), "1110", false},
      {"Cancelar", padded("11"), "9999", true},  // the typed code stays, nothing written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    moves().go_to(1);
    ASSERT_TRUE(moves().lock_record());
    moves().put(0, Value::str("9999"));
    moves().commit();
    moves().unlock_all();
    xb::set_last_key(xb::K_F4);
    kit::ScriptedUser user;
    // The list opens on the first card at or after "11" among the
    // accounts (the bank card "B1110" is not offered).
    user.on("EDITORVS")
        .see("Cuenta 1105")
        .call([](kit::WindowView& w) {
          for (const auto& ctl : w.controls())
            if (ctl.id == 101) {
              EXPECT_EQ(ctl.value.find("B1110"), std::string::npos) << ctl.value;
              EXPECT_NE(ctl.value.find("> 1105"), std::string::npos) << ctl.value;
            }
        })
        .focus(101)
        .keys("{Down}")
        .press(c.how);
    EXPECT_EQ(ui::F4GENERAL_(padded("11"), "MCUENTA", "G1"), !c.lcancsele);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("MCUENTA").s(), c.variable);
    EXPECT_EQ(written(), c.record);
    EXPECT_EQ(xb::get_var("LCANCSELE").l(), c.lcancsele);
    EXPECT_EQ(dbf::workareas().selected(), moves().number());
    // A lock taken for the write is let go after it.
    EXPECT_TRUE(xb::call_function("DBRLOCKLIST").a()->items.empty());
    // Chosen or not, the chart shows every kind again afterwards.
    ASSERT_FALSE(testsupport::TestScripts::ran().empty());
    EXPECT_EQ(testsupport::TestScripts::ran().back(), "zqDetG.zq");
    EXPECT_TRUE(xb::eval("MAESTRO->(ORDSCOPE(0))").is_nil());
    testsupport::TestScripts::clear();
  }
}

TEST_F(F4Popups, ALockTheCallerAlreadyHeldStaysHeld) {
  moves().go_to(1);
  ASSERT_TRUE(moves().lock_record());
  xb::set_last_key(xb::K_F4);
  kit::ScriptedUser user;
  user.on("EDITORVS").focus(101).keys("{Down}").press("Seleccionar");
  ui::F4GENERAL_(padded("11"), "MCUENTA", "G1");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(written(), "1110");
  EXPECT_EQ(xb::call_function("DBRLOCKLIST").a()->items.size(), 1u);
  moves().unlock_all();
}

// The items' pop-up over the inventory master through the installed
// "zqDetG2.zq": a confirmed code stands, F4 chooses an item's code, a
// cancel keeps what was typed; the caller's area comes back.
TEST_F(F4Popups, TheItemsPopUpPicksAnItemCode) {
  const std::string items = dir_ + "/zqdfainv.dbf";
  dbf::Table::create(items, {{"NO_PARTE", 'C', 15}, {"NOMBRE", 'C', 30}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& d = dbf::workareas().open(items, "DFAINV", opt);
  for (const char* code : {"A-100", "B-200", "C-300"}) {
    ASSERT_TRUE(d.append_blank());
    d.put(0, Value::str(code));
    d.put(1, Value::str(std::string("Artículo ") + code));
    d.commit();
    d.unlock_all();
  }
  d.order_create(dir_ + "/zqdfinx1.cdx", "ZQDFINX1", "NO_PARTE", "", false);
  dbf::workareas().select(moves().number());
  xb::declare_public("MNO_PARTE", Value(), true);
  struct Case {
    int key;
    const char* typed;
    const char* button;  // nullptr: no list
    std::string variable;
  } cases[] = {
      {xb::K_ENTER, "B-200", nullptr, "B-200"},
      {xb::K_F4, "B", "Seleccionar", "C-300          "},
      {xb::K_F4, "X-1", "Cancelar", "X-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    xb::set_last_key(c.key);
    kit::ScriptedUser user;
    if (c.button) user.on("EDITORVS").see("Artículo").focus(101).keys("{Down}").press(c.button);
    ui::F4INVENT_(c.typed, "MNO_PARTE");
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("MNO_PARTE").s(), c.variable);
    EXPECT_EQ(dbf::workareas().selected(), moves().number());
  }
}

// _F4NEW opens the lookup dispatcher only for an empty variable, or for a
// third party the directory does not hold.
TEST_F(F4Popups, TheGridLookupAsksTheDispatcherOnlyWhenTheCodeIsMissing) {
  const std::string directory = dir_ + "/zqdir.dbf";
  dbf::Table::create(directory, {{"CLAVE", 'C', 5}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& d = dbf::workareas().open(directory, "DIREC", opt);
  ASSERT_TRUE(d.append_blank());
  d.put(0, Value::str("00013"));
  d.commit();
  d.unlock_all();
  d.order_create(dir_ + "/zqdirx1.cdx", "ZQDIRX1", "CLAVE", "", false);
  dbf::workareas().select(moves().number());
  static std::vector<std::string> asked;
  xb::register_function("ZQCONTRA", [](xb::Args& a) {
    asked.push_back(xb::arg(a, 1).s() + " " + xb::arg(a, 3).s() + " " + xb::arg(a, 4).s());
    return Value();
  });
  struct Case {
    const char* group;
    const char* value;
    bool asks;
  } cases[] = {{"G3", "     ", true}, {"G3", "00099", true}, {"G3", "00013", false}, {"G1", "1105 ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + c.value);
    asked.clear();
    xb::declare_public("MCLAVE", Value::str(c.value), true);
    EXPECT_TRUE(xb::call_function("_F4NEW", {Value::str(c.group), Value::str("MCLAVE")}).l());
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(asked[0], std::string("B1 ") + c.group + " MCLAVE");
    }
  }
}

}  // namespace
