// The text-form screens' dispatcher over a slice of a table, the list that
// pauses page by page, and the external-programs list.
#include "company_folder.h"
#include "dbf/table.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "text_screens/text_screens.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Cards of three kinds; the screen shows the slice of kind "C".
class TextScreens : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    dbf::Table::create("fichas.dbf", {{"APLICA", 'C', 1}, {"CODIGO", 'C', 5}});
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    w = &dbf::workareas().open("fichas.dbf", "FICHAS", o);
    for (const char* k : {"A1", "A2", "C1", "C2", "C3", "P1"}) {
      EXPECT_TRUE(w->append_blank());
      w->put(0, Value::str(std::string(1, k[0])));
      w->put(1, Value::str(k + 1));
    }
    w->commit();
    w->order_create("fichas.cdx", "CLAVE", "APLICA+CODIGO", "", false);
    w->set_order(1);
    xb::declare_public("M_APLICA", Value::str("C"), true);
    xb::declare_public("BORDE1", Value::str(" APLICA<>\"C\" "), true);
    xb::declare_public("BORDE2", Value::str(" APLICA<>\"C\" "), true);
    xb::declare_public("G_APL", Value::str("COB"), true);
    xb::declare_public("MEN1", Value::str(" Seleccione su opción "), true);
    xb::declare_public("_MODELI", Value::logical(true), true);
    xb::declare_public("VERTICAL", Value::logical(false), true);
    xb::declare_public("TOPE", Value::integer(6), true);
    xb::declare_public("MAXLIN", Value::integer(20), true);
    xb::declare_public("CONTLIN", Value::integer(6), true);
    // The area's routines only note what they were asked to do, and where.
    xb::eval("PUBLIC aHecho := {}");
    xb::eval("PUBLIC RUN_ := {|cPre| AADD(aHecho, cPre + ' ' + APLICA + TRIM(CODIGO))}");
  }
  void go(const char* key) { ASSERT_TRUE(w->seek(Value::str(key), false)) << key; }
  static std::vector<std::string> done() {
    std::vector<std::string> out;
    for (const Value& v : xb::get_var("aHecho").a()->items) out.push_back(v.s());
    xb::eval("aHecho := {}");
    return out;
  }
  std::string here() const { return w->get(0).s() + xb::alltrim_text(w->get(1).s()); }
  void menu(int choice) {
    xb::declare_public("MENUH", Value::integer(choice), true);
    xb::call_function("EDCCASE");
  }
  dbf::WorkArea* w = nullptr;
};

TEST_F(TextScreens, NextAndPreviousStayInsideTheSlice) {
  go("C2");
  menu(5);
  EXPECT_EQ(here(), "C3");
  EXPECT_EQ(done(), (std::vector<std::string>{"ZQMAS C3", "ZQDIS C3"}));
  {
    kit::ScriptedUser user;
    user.on_title("Atención.....").see("El registro mostrado es el último").press("&Aceptar");
    menu(5);
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(here(), "C3");
  EXPECT_TRUE(done().empty());
  go("C1");
  {
    kit::ScriptedUser user;
    user.on_title("Atención.....").see("El registro mostrado es el primero").press("&Aceptar");
    menu(6);
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(here(), "C1");  // back at the slice's first record
}

TEST_F(TextScreens, CommandsRunTheAreasRoutinesAndModifyNeedsPermission) {
  go("C2");
  for (int choice : {1, 4, 2, 3, 0, 8}) menu(choice);
  EXPECT_EQ(done(), (std::vector<std::string>{"ZQINC C2", "ZQBUS C2", "ZQMOD C2", "ZQELI C2"}));
  xb::declare_public("_MODELI", Value::logical(false), true);
  menu(2);
  menu(3);
  EXPECT_TRUE(done().empty());
}

TEST_F(TextScreens, TheListStopsAtTheSliceEndOrAtEsc) {
  xb::declare_public("VERTICAL", Value::logical(true), true);
  go("A1");
  for (int i = 0; i < 5; ++i) kit::stuff_key(kit::K_ENTER);
  menu(7);
  EXPECT_EQ(done(), (std::vector<std::string>{"ZQDDT C1", "ZQDDT C2", "ZQDDT C3"}));
  EXPECT_EQ(here(), "C3");
  EXPECT_TRUE(xb::get_var("EDICION").l());
  kit::clear_keys();
  kit::stuff_key(kit::K_ENTER);
  kit::stuff_key(kit::K_ESC);
  menu(7);
  EXPECT_EQ(done(), (std::vector<std::string>{"ZQDDT C1", "ZQDDT C2"}));
  EXPECT_EQ(here(), "C2");
}

TEST_F(TextScreens, ExternalProgramsListShipsEmptyAndStartsNothing) {
  kit::ScriptedUser user;
  // The list of programs to pick from, when the select-a-row browse is there.
  if (xb::function_exists("EDITOR")) user.on("EDITOR").see("Seleccione un dato").press("Cancelar");
  user.on_title("Atención......").see("¿ Ejecutar Programa ?").press("  &Si  ");
  dbf::workareas().close_all();
  xb::call_function("ZQINI46");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::alltrim_text(xb::get_var("XPATH").s()), "");
  EXPECT_EQ(xb::alltrim_text(xb::get_var("XORDEN").s()), "");
  EXPECT_FALSE(xb::get_var("SALIR").l());
  EXPECT_EQ(xb::get_var("TITCUENTA").s(), "Actualizar cuentas");
  EXPECT_TRUE(dbf::workareas().used_areas().empty());
  auto t = dbf::Table::open("ZQRUN.DBF", true, true);
  EXPECT_EQ(t->record_count(), 0u);
}

}  // namespace
