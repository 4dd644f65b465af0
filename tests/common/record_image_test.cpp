// The record image: field values copied to "M" + field publics and back.
#include <gtest/gtest.h>

#include "common/company_folder.h"
#include "common/record_image.h"
#include "common/test_png.h"
#include "dbf/table.h"
#include "forms/memo_editor.h"
#include "kit/scripted_user.h"
#include "ui/main_window.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"

namespace {

using xb::Value;

class RecordImage : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("_ME", Value(), true);
    dbf::Table::create("PRUEBA/IMAGEN.DBF", {{"CODIGO", 'C', 6}, {"VALOR", 'N', 10, 2}, {"FECHA", 'D', 8},
                                              {"ACTIVO", 'L', 1}, {"TEXTO", 'M', 10}});
    dbf::WorkArea& w = dbf::workareas().open("PRUEBA/IMAGEN.DBF", "IMAGEN", {true});
    dbf::workareas().select(w.number());
    EXPECT_TRUE(w.append_blank());
    w.put(0, Value::str("A1"));
    w.put(1, Value::num(12.5, 10, 2));
    w.put(2, Value::date(xb::ymd_to_day(2026, 3, 15)));
    w.put(3, Value::logical(true));
    w.put(4, Value::memo("nota"));
    w.commit();
    w.unlock_all();
  }
  dbf::WorkArea& area() { return *dbf::workareas().current(); }
};

TEST_F(RecordImage, EachTypeGoesToItsVariableAndBack) {
  common::IGUAL_VAR();
  EXPECT_EQ(xb::get_var("MCODIGO").s(), "A1    ");
  EXPECT_EQ(xb::get_var("MVALOR").n(), 12.5);
  EXPECT_EQ(xb::get_var("MFECHA").d(), xb::ymd_to_day(2026, 3, 15));
  EXPECT_TRUE(xb::get_var("MACTIVO").l());
  EXPECT_EQ(xb::get_var("MTEXTO").s(), "nota");
  xb::eval("MCODIGO := 'B2', MVALOR := 7, MFECHA := CTOD(''), MACTIVO := .F., MTEXTO := 'otra'");
  ASSERT_TRUE(common::REPL_VAR());
  area().go_to(1);
  EXPECT_EQ(area().get(0).s(), "B2    ");
  EXPECT_EQ(area().get(1).n(), 7);
  EXPECT_EQ(area().get(2).d(), 0);
  EXPECT_FALSE(area().get(3).l());
  EXPECT_EQ(area().get(4).s(), "otra");
}

TEST_F(RecordImage, AnEmptyImageHoldsTheEmptyValueOfEachType) {
  common::INIC_VAR();
  struct Case {
    const char* var;
    const char* expected;  // the value as xBase shows its type and text
  } cases[] = {{"MCODIGO", "C:      "}, {"MVALOR", "N:0"}, {"MFECHA", "D:"}, {"MACTIVO", "L:.F."}, {"MTEXTO", "M: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.var);
    const Value v = xb::get_var(c.var);
    std::string shown = xb::eval(std::string("VALTYPE(") + c.var + ")").s() + ":";
    if (v.is_str()) shown += v.s();
    if (v.is_num()) shown += std::to_string(static_cast<int>(v.n()));
    if (v.is_logical()) shown += v.l() ? ".T." : ".F.";
    if (v.is_date() && v.d() != 0) shown += "?";
    EXPECT_EQ(shown, c.expected);
  }
}

TEST_F(RecordImage, NothingIsWrittenAtEndOfFile) {
  common::IGUAL_VAR();
  xb::set_var("MCODIGO", Value::str("ZZ"));
  area().go_bottom();
  area().skip(1);
  ASSERT_TRUE(area().eof());
  EXPECT_TRUE(common::REPL_VAR());
  EXPECT_EQ(area().record_count(), 1u);
  area().go_to(1);
  EXPECT_EQ(area().get(0).s(), "A1    ");
}

TEST_F(RecordImage, ACallerPrivateKeepsItsScopeAndTheFieldListIsCachedUntilReset) {
  dbf::Table::create("PRUEBA/PRIMERA.DBF", {{"PRIVCAMPO", 'C', 4}});
  dbf::WorkArea& p = dbf::workareas().open("PRUEBA/PRIMERA.DBF", "PRIMERA", {true});
  dbf::workareas().select(p.number());
  EXPECT_TRUE(p.append_blank());
  p.put(0, Value::str("uno"));
  p.commit();
  xb::declare_private("MPRIVCAMPO", Value::str("privada"));
  common::IGUAL_VAR();
  EXPECT_FALSE(xb::public_exists("MPRIVCAMPO"));
  EXPECT_EQ(xb::get_var("MPRIVCAMPO").s(), "uno ");
  // Another table without resetting _ME: the first table's names stay.
  dbf::Table::create("PRUEBA/SEGUNDA.DBF", {{"SEGCAMPO", 'C', 10}});
  dbf::WorkArea& o = dbf::workareas().open("PRUEBA/SEGUNDA.DBF", "SEGUNDA", {true});
  dbf::workareas().select(o.number());
  common::IGUAL_VAR();
  EXPECT_FALSE(xb::var_exists("MSEGCAMPO"));
  xb::set_var("_ME", Value());
  common::IGUAL_VAR();
  EXPECT_TRUE(xb::var_exists("MSEGCAMPO"));
}

TEST_F(RecordImage, TheMemoEditorWritesOnlyAChangedTextOfARecord) {
  struct Case {
    const char* typed;  // nullptr: leave the text as it is
    const char* button;
    bool at_eof;
    bool written;
    const char* after;
  } cases[] = {{"texto nuevo", "&Grabar", false, true, "texto nuevo"},
               {"descartado", "&Abortar", false, false, "texto nuevo"},
               {nullptr, "&Grabar", false, false, "texto nuevo"},
               {"al final", "&Grabar", true, false, "texto nuevo"},
               {"por teclado", "{CtrlW}", false, true, "por teclado"}};  // Ctrl+W saves
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    area().go_to(1);
    if (c.at_eof) area().skip(1);
    kit::ScriptedUser user;
    auto& e = user.on("GETMEMO");
    if (c.typed) e.set(101, c.typed);
    if (c.button[0] == '{') e.focus(101).keys(c.button);
    else e.press(c.button);
    EXPECT_EQ(common::GETMEMO(area().eof() ? "" : area().get(4).s(), {}), c.written);
    EXPECT_TRUE(user.done()) << user.report();
    area().go_to(1);
    EXPECT_EQ(area().get(4).s(), c.after);
  }
}

// While the memo window is open the message bar says which keys do what,
// and says again what it said before once the window is gone; VALMEMO by
// name answers for the last key as a text editor's handler does.
TEST_F(RecordImage, TheMemoEditorShowsItsKeysAndItsKeyHandlerAnswersByName) {
  ui::set_status_text("Seleccione su opción");
  std::string bar;
  kit::ScriptedUser user;
  user.on("GETMEMO")
      .see("<Esc> Abortar <Control-W> Grabar")
      .call([&](kit::WindowView&) { bar = ui::status_text(); })
      .check_layout()
      .png(commontest::png_path("getmemo.png"))
      .press("&Abortar");
  area().go_to(1);
  EXPECT_FALSE(common::GETMEMO(area().get(4).s(), {}));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(bar, "<Esc> Abortar <Control-W> Grabar");
  EXPECT_EQ(ui::status_text(), "Seleccione su opción");

  struct Case {
    int key;
    double answer;
  } cases[] = {{xb::K_ESC, 27}, {xb::K_CTRL_W, 23}, {'a', 0}, {xb::K_ENTER, 0}};
  for (const auto& c : cases) {
    xb::set_last_key(c.key);
    EXPECT_EQ(xb::call_function("VALMEMO", {Value::integer(3), Value::integer(1), Value::integer(0)}).n(), c.answer)
        << c.key;
  }
}

TEST(Publica, CreatesOrAssignsAPublic) {
  common::PUBLICA("ZZPUBLICA", Value::integer(3));
  EXPECT_TRUE(xb::public_exists("ZZPUBLICA"));
  common::PUBLICA("ZZPUBLICA", Value::str("x"));
  EXPECT_EQ(xb::get_var("ZZPUBLICA").s(), "x");
}

// A caller's private of that name is the variable the caller sees: it takes
// the value, and the public of the same name stays as it was.
TEST(Publica, WritesTheCallersPrivateWhereOneIsVisible) {
  xb::declare_public("ZZVISTA", Value::str("publica"), true);
  {
    xb::PrivateFrame caller("LLAMADOR");
    xb::declare_private("ZZVISTA", Value::str("privada"));
    xb::PrivateFrame callee("LLAMADO");
    common::PUBLICA("ZZVISTA", Value::logical(true));
    EXPECT_TRUE(xb::get_var("ZZVISTA").l());
  }
  EXPECT_EQ(xb::get_var("ZZVISTA").s(), "publica");
}

}  // namespace
