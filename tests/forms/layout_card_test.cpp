// Layout-driven cards: the shipped layout tables, the directory card edited
// through the scripted user, skipped and faulty rows, the accept check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <memory>

#include "common/company_folder.h"
#include "common/record_image.h"
#include "common/test_png.h"
#include "dbf/table.h"
#include "forms/layout_card.h"
#include "kit/dialog_object.h"
#include "kit/scripted_user.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

using commontest::png_path;

class LayoutCard : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    for (const char* v : {"_ME", "_MP", "ODLGEDC", "G_APL", "CLAVPASS", "CONTPAN", "LCANCSELE", "_EXIT"})
      xb::declare_public(v, Value(), true);
  }
  dbf::WorkArea& open_directory() {
    dbf::WorkArea& w = dbf::workareas().open("PRUEBA/ZQDIR.DBF", "DIRECTOR", {true});
    dbf::workareas().select(w.number());
    return w;
  }
};

// Which table each shipped layout edits; a layout shipped without rows has
// no table in this installation yet.
TEST_F(LayoutCard, EveryShippedLayoutNamesFieldsOfItsTableAndCompiles) {
  struct Case {
    const char* layout;
    const char* table;  // nullptr: shipped empty
  } cases[] = {{"ZQDIR.PAN", "PRUEBA/ZQDIR.DBF"}, {"ZQDFAINV.PAN", "PRUEBA/ZQDFAINV.DBF"}, {"ZQACFIJO.PAN", nullptr},
               {"ZQPAS.PAN", nullptr},           {"ZQANALIS.PAN", nullptr}, {"ZQCNTCAL.PAN", "PRUEBA/ZQCNTCAL.DBF"},
               {"ZQPANT.ORG", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const common::LoadedLayout l = common::load_layout(c.layout, 1);
    ASSERT_TRUE(l.ok);
    if (!c.table) {
      EXPECT_TRUE(l.rows.empty());
      continue;
    }
    EXPECT_FALSE(l.rows.empty());
    dbf::WorkArea& w = dbf::workareas().open(c.table, "TABLA", {true});
    for (const auto& r : l.rows) EXPECT_GE(w.field_index(r.var), 0) << r.var;
    dbf::workareas().close(w.number());
    xb::declare_public("_ME", Value(), true);
    EXPECT_EQ(common::layout_expression_faults(l.rows), std::vector<std::string>{});
  }
  // The sort index is this process's own and does not outlive the load.
  EXPECT_FALSE(std::filesystem::exists("pant" + std::to_string(::getpid()) + ".cdx"));
}

TEST_F(LayoutCard, TheDirectoryCardEditsTheImageAndTheAcceptedValueIsSaved) {
  dbf::WorkArea& w = open_directory();
  w.go_top();
  w.skip(1);  // 00012
  common::IGUAL_VAR();
  kit::ScriptedUser user;
  user.on("DLGEDC")
      .see("Si el tercero es persona natural digite primero Apellidos")
      .see("CLIENTE DE PRUEBA LTDA")
      .check_layout()
      .png(png_path("ficha_directorio.png"))
      .set(2002, "CLIENTE CAMBIADO S.A.")
      .press("&Aceptar");
  common::LEEPANT("ZQDIR.PAN", common::kCardEdit);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("CONFORME").s(), "S");
  EXPECT_FALSE(xb::get_var("LCANCSELE").l());
  EXPECT_TRUE(xb::get_var("_MP").is_nil());
  ASSERT_TRUE(common::REPL_VAR());
  w.go_to(w.recno());
  EXPECT_EQ(xb::alltrim_text(w.get(w.field_index("NOMBRE")).s()), "CLIENTE CAMBIADO S.A.");
}

TEST_F(LayoutCard, AltF1InACardFieldRunsTheCalculatorAndItsKeysStayOutOfTheField) {
  dbf::WorkArea& w = open_directory();
  w.go_top();
  common::IGUAL_VAR();
  const Value days_before = xb::get_var("MNRO_DIAS");  // a text field: the total does not go there
  const int days = 2000 + 10;                           // "Días de crédito:", the tenth row
  std::string focused;
  kit::ScriptedUser user;
  user.on("DLGEDC")
      .focus(days)
      .call([&](kit::WindowView&) { focused = xb::eval("READVAR()").s(); })
      .keys("{AltF1}15+45={Esc}")
      .press("&Aceptar");
  common::LEEPANT("ZQDIR.PAN", common::kCardEdit);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(focused, "MNRO_DIAS");
  EXPECT_EQ(xb::get_var("MNRO_DIAS").s(), days_before.s());
  EXPECT_EQ(xb::get_var("CONFORME").s(), "S");
  EXPECT_TRUE(xb::get_set_key(xb::K_ALT_F1).is_nil());
}

TEST_F(LayoutCard, ACancelledCardSaysSoAndOnlyTheDirectoryCardCarriesTheNote) {
  dbf::Table::create("FICHA.PAN", {{"T_LIN", 'N', 5, 1}, {"T_COL", 'N', 5, 1}, {"T_TEXTO", 'C', 30},
                                   {"T_VAR", 'C', 10}, {"T_LEN", 'N', 3}, {"T_PICT", 'C', 20},
                                   {"T_VALID", 'C', 60}, {"T_RANGO1", 'C', 20}, {"T_RANGO2", 'C', 20},
                                   {"T_WHEN", 'C', 40}});
  {
    dbf::WorkArea& p = dbf::workareas().open("FICHA.PAN", "P", {true});
    EXPECT_TRUE(p.append_blank());
    p.put(0, Value::integer(6));
    p.put(1, Value::integer(20));
    p.put(2, Value::str("Nombre:"));
    p.put(3, Value::str("NOMBRE"));
    p.put(4, Value::integer(40));
    p.commit();
    dbf::workareas().close(p.number());
  }
  open_directory().go_top();
  common::IGUAL_VAR();
  kit::ScriptedUser user;
  user.on("DLGEDC").call([](kit::WindowView& v) {
    EXPECT_EQ(v.describe().find("persona natural"), std::string::npos);
  }).set(2001, "NO SE GUARDA").press("&Cancelar");
  common::LEEPANT("FICHA.PAN", common::kCardEdit);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("CONFORME").s(), "N");
  EXPECT_TRUE(xb::get_var("LCANCSELE").l());
  EXPECT_TRUE(xb::get_var("_EXIT").l());
  EXPECT_TRUE(xb::get_var("SALIR").l());
}

// A script runs the card with its own privates (_EXIT above all, the end
// flag the script runner checks after each line): a cancel must reach
// them, not publics of the same names that the script never reads.
TEST_F(LayoutCard, ACancelReachesTheCallersPrivatesAndAMissingLayoutShowsNoCard) {
  struct Case {
    const char* layout;
    const char* window;  // what opens: the card, or the message instead of it
    const char* step;
  } cases[] = {{"ZQDIR.PAN", "DLGEDC", "&Cancelar"}, {"NOEXISTE.PAN", "MSGSTOP", "Aceptar"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    open_directory().go_top();
    common::IGUAL_VAR();
    const char* const results[] = {"CONFORME", "SALIR", "LCANCSELE", "_EXIT"};
    for (const char* v : results) xb::declare_public(v, Value::str("sin tocar"), true);
    {
      xb::PrivateFrame script("EJECUTAR");
      xb::declare_private("_EXIT", Value::logical(false));
      xb::declare_private("CONFORME", Value::str("S"));
      xb::declare_private("SALIR", Value::logical(false));
      xb::declare_private("LCANCSELE", Value::logical(false));
      kit::ScriptedUser user;
      auto& w = user.on(c.window);
      if (std::string(c.window) == "MSGSTOP") w.see("NOEXISTE.PAN");
      w.press(c.step);
      common::LEEPANT(c.layout, common::kCardEdit);
      ASSERT_TRUE(user.done()) << user.report();
      EXPECT_TRUE(xb::get_var("_EXIT").l());
      EXPECT_EQ(xb::get_var("CONFORME").s(), "N");
      EXPECT_TRUE(xb::get_var("SALIR").l());
      EXPECT_TRUE(xb::get_var("LCANCSELE").l());
    }
    for (const char* v : results) EXPECT_EQ(xb::get_var(v).s(), "sin tocar") << v;
    dbf::workareas().close_all();
  }
}

// A caller that builds its own card dialog fills it by name, from the
// layout it loaded or, without one, from `_MP`; the flag leaves the labels
// out.
TEST_F(LayoutCard, ActuaregByNameFillsTheCallersDialog) {
  open_directory().go_top();
  common::IGUAL_VAR();
  const Value layout = common::layout_value(common::load_layout("ZQDIR.PAN", 1).rows);
  struct Case {
    Value layout;
    bool fields_only;
    bool label_seen;
  } cases[] = {{layout, false, true}, {Value(), false, true}, {layout, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields_only ? "solo campos" : c.layout.is_nil() ? "desde _MP" : "con etiquetas");
    xb::declare_public("_MP", layout, true);
    auto dlg = std::make_shared<kit::Dialog>("MIFICHA", "Ficha propia");
    xb::call_function("ACTUAREG", {kit::dialog_value(dlg), c.layout, Value::logical(c.fields_only), Value::integer(3)});
    bool label = false;
    kit::ScriptedUser user;
    user.on("MIFICHA")
        .call([&](kit::WindowView& v) { label = v.describe().find("Nombre:") != std::string::npos; })
        .see(xb::alltrim_text(xb::get_var("MNOMBRE").s()))
        .close();
    dlg->set_size(700, 420);
    dlg->activate();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(label, c.label_seen);
    const Value aoget = xb::get_var("AOGET");
    ASSERT_TRUE(aoget.is_array());
    EXPECT_EQ(aoget.a()->items.size(), common::layout_rows(layout).size());
  }
  xb::Args wrong{Value::str("no es un diálogo")};
  EXPECT_THROW(xb::call_function("ACTUAREG", wrong), xb::XbError);
}

TEST_F(LayoutCard, SkippedAndFaultyRowsLeaveTheirPlaceEmptyAndTheCardStillOpens) {
  open_directory().go_top();
  common::IGUAL_VAR();
  auto row = [](double lin, const char* label, const char* var, const char* valid, const char* cond) {
    common::LayoutRow r;
    r.line = lin;
    r.column = 20;
    r.label = label;
    r.var = var;
    r.length = 20;
    r.valid = valid;
    r.has_cond = true;
    r.cond = cond;
    r.source_row = static_cast<int>(lin);
    return r;
  };
  xb::declare_public("_MP", common::layout_value({row(1, "Código:", "CLAVE", "", ""),
                                                  row(2, "Oculto:", "NOMBRE", "", ".F."),
                                                  row(3, "Roto:", "DIREC1", "MDIREC1 = = (", ""),
                                                  row(4, "Sin variable:", "NOEXISTE", "", ""),
                                                  row(5, "Ciudad:", "DIREC3", "", "1 = 1")}),
                     true);
  std::vector<std::string> faults;
  auto old = xb::set_error_handler([&](xb::Error& e) {
    faults.push_back(e.description);
    return xb::ErrorAction::Default;
  });
  kit::ScriptedUser user;
  user.on("DLGEDC").see("Código:").see("Ciudad:").check_layout().press("&Cancelar");
  common::LEEPANT("", common::kCardEdit);
  xb::set_error_handler(old);
  ASSERT_TRUE(user.done()) << user.report();
  const Value aoget = xb::get_var("AOGET");
  ASSERT_TRUE(aoget.is_array());
  ASSERT_EQ(aoget.a()->items.size(), 5u);
  EXPECT_EQ(aoget.a()->items[0].s(), "MCLAVE");
  EXPECT_TRUE(aoget.a()->items[1].is_nil());
  EXPECT_TRUE(aoget.a()->items[2].is_nil());
  EXPECT_TRUE(aoget.a()->items[3].is_nil());
  EXPECT_EQ(aoget.a()->items[4].s(), "MDIREC3");
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("fila 3 (DIREC1)"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("fila 4 (NOEXISTE)"), std::string::npos) << faults[1];
}

TEST_F(LayoutCard, TheAcceptCheckAsksForWhatEachAreaNeeds) {
  struct Case {
    const char* area;
    int option;
    const char* codigo;
    const char* nit;
    bool accepted;
  } cases[] = {
      {"DIR", 72, "", "", false},       {"DIR", 72, "", "900", true}, {"DIR", 10, "", "", true},
      {"GES", 0, "", "900", false},     {"COB", 0, "1305", "900", true}, {"PAG", 0, "2205", "", false},
      {"CON", 0, "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.option) + " " + c.nit);
    xb::declare_public("G_APL", Value::str(c.area), true);
    xb::declare_public("CLAVPASS", Value::integer(c.option), true);
    xb::declare_public("XCODIGO", Value::str(c.codigo), true);
    xb::declare_public("MCLAVE", Value::str("00012"), true);
    xb::declare_public("MNOMBRE", Value::str("CLIENTE"), true);
    xb::declare_public("MDIREC4", Value::str(c.nit), true);
    kit::ScriptedUser user;
    if (!c.accepted) user.on_title("Error.....").see("Datos incompletos.").press("&Aceptar");
    EXPECT_EQ(common::VALIDATFIC(), c.accepted);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST_F(LayoutCard, AnItemCardCompletesTheItemsOtherDataBeforeItIsAccepted) {
  static int completed;
  completed = 0;
  xb::register_function("PUTOTROSIN", [](xb::Args&) { ++completed; return Value(); });
  dbf::WorkArea& w = open_directory();
  w.go_top();
  common::IGUAL_VAR();
  struct Case {
    const char* area;
    int action;
    int completed;
  } cases[] = {{"INV", 1, 1}, {"INV", 2, 1}, {"INV", 3, 0}, {"DIR", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.action));
    completed = 0;
    xb::declare_public("G_APL", Value::str(c.area), true);
    xb::declare_public("MENUH", Value::integer(c.action), true);
    kit::ScriptedUser user;
    user.on("DLGEDC").press("&Aceptar");
    common::LEEPANT("ZQDIR.PAN", common::kCardEdit);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(completed, c.completed);
  }
}

TEST_F(LayoutCard, APagedLayoutShowsTheRowsOfTheCurrentPageAndCountsThePages) {
  dbf::Table::create("PAGINAS.PAN", {{"T_PANT", 'N', 2}, {"T_LIN", 'N', 5, 1}, {"T_COL", 'N', 5, 1},
                                     {"T_TEXTO", 'C', 30}, {"T_VAR", 'C', 10}, {"T_LEN", 'N', 3}});
  {
    dbf::WorkArea& p = dbf::workareas().open("PAGINAS.PAN", "P", {true});
    const struct {
      int page, line;
      const char* label;
      const char* var;
    } rows[] = {{2, 7, "Ciudad:", "DIREC3"}, {1, 7, "Nombre:", "NOMBRE"}, {3, 6, "NIT/CC:", "DIREC4"},
                {1, 6, "Código:", "CLAVE"}};
    for (const auto& r : rows) {
      EXPECT_TRUE(p.append_blank());
      p.put(0, Value::integer(r.page));
      p.put(1, Value::integer(r.line));
      p.put(2, Value::integer(20));
      p.put(3, Value::str(r.label));
      p.put(4, Value::str(r.var));
      p.put(5, Value::integer(20));
      p.commit();
    }
    dbf::workareas().close(p.number());
  }
  open_directory().go_top();
  common::IGUAL_VAR();
  struct Case {
    int page;
    std::vector<std::string> vars;  // AOGET, in order
  } cases[] = {{1, {"MCLAVE", "MNOMBRE"}}, {2, {"MDIREC3"}}, {3, {"MDIREC4"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    xb::declare_public("CONTPAN", Value::integer(c.page), true);
    kit::ScriptedUser user;
    user.on("DLGEDC").check_layout().press("&Cancelar");
    common::LEEPANT("PAGINAS.PAN", common::kCardShow);
    ASSERT_TRUE(user.done()) << user.report();
    std::vector<std::string> vars;
    for (const Value& v : xb::get_var("AOGET").a()->items) vars.push_back(v.is_str() ? v.s() : "NIL");
    EXPECT_EQ(vars, c.vars);
    EXPECT_EQ(xb::get_var("MAXPAN").n(), 3);
  }
}

TEST_F(LayoutCard, TheAlternativeBuilderKeepsAFieldWithinItsRange) {
  dbf::Table::create("RANGO.PAN", {{"T_LIN", 'N', 5, 1}, {"T_COL", 'N', 5, 1}, {"T_TEXTO", 'C', 30},
                                   {"T_VAR", 'C', 10}, {"T_LEN", 'N', 3}, {"T_PICT", 'C', 20},
                                   {"T_VALID", 'C', 60}, {"T_RANGO1", 'C', 20}, {"T_RANGO2", 'C', 20},
                                   {"T_WHEN", 'C', 40}});
  {
    dbf::WorkArea& p = dbf::workareas().open("RANGO.PAN", "P", {true});
    EXPECT_TRUE(p.append_blank());
    p.put(0, Value::integer(6));
    p.put(1, Value::integer(20));
    p.put(2, Value::str("Días de plazo:"));
    p.put(3, Value::str("PLAZO"));
    p.put(4, Value::integer(3));
    p.put(5, Value::str("999"));
    p.put(7, Value::str("1"));
    p.put(8, Value::str("30"));
    p.commit();
    dbf::workareas().close(p.number());
  }
  xb::declare_public("MPLAZO", Value::integer(10), true);
  kit::ScriptedUser user;
  user.on_title("LeePant")
      .check_layout()
      .set(2001, "45")
      .press("&Aceptar")
      .see("Días de plazo:")  // still open: 45 is out of range
      .set(2001, "20")
      .press("&Aceptar");
  common::LEEPANT2("RANGO.PAN", common::kCardEdit);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("MPLAZO").n(), 20);
}

TEST_F(LayoutCard, TheCallersCardDialogIsFilledAndOutlivesTheCall) {
  open_directory().go_top();
  common::IGUAL_VAR();
  auto card = std::make_shared<kit::Dialog>("FICHATERCERO", "Tercero");
  xb::declare_public("ODLGEDC", kit::dialog_value(card), true);
  kit::ScriptedUser user;
  user.on("FICHATERCERO").see("EMPRESA DE PRUEBA").press("&Aceptar");
  common::LEEPANT("ZQDIR.PAN", common::kCardShow);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("CONFORME").s(), "S");
  // Pressing its buttons again touches nothing of the finished call.
  card->button(1).press();
  card->refresh();
  xb::declare_public("ODLGEDC", Value(), true);
}

TEST_F(LayoutCard, ShowingTheFieldsThemselvesIgnoresTheImage) {
  dbf::WorkArea& w = open_directory();
  w.go_top();
  common::IGUAL_VAR();  // the image holds the first record
  w.go_bottom();        // the card shows the last one's fields
  kit::ScriptedUser user;
  user.on("DLGEDC").see("DEPARTAMENTO DE COMPRAS").check_layout().press("&Cancelar");
  common::LEEPANT("ZQDIR.PAN", common::kCardShowFields);
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("AOGET").a()->items[0].s(), "CLAVE");  // bound to the field, not to MCLAVE
}

TEST_F(LayoutCard, RowsComeSortedEvenWhereTheSortIndexCannotBeWritten) {
  dbf::Table::create("ORDEN.PAN", {{"T_LIN", 'N', 5, 1}, {"T_COL", 'N', 5, 1}, {"T_VAR", 'C', 10}});
  {
    dbf::WorkArea& p = dbf::workareas().open("ORDEN.PAN", "P", {true});
    for (const auto& [lin, col, var] : {std::tuple{7, 40, "C"}, std::tuple{6, 20, "A"}, std::tuple{7, 20, "B"}}) {
      EXPECT_TRUE(p.append_blank());
      p.put(0, Value::integer(lin));
      p.put(1, Value::integer(col));
      p.put(2, Value::str(var));
      p.commit();
    }
    dbf::workareas().close(p.number());
  }
  // The index's place is taken by a folder, as a read-only folder would refuse it.
  const std::string blocked = "pant" + std::to_string(::getpid()) + ".cdx";
  for (bool block : {false, true}) {
    SCOPED_TRACE(block);
    if (block) {
      std::filesystem::create_directory(blocked);
      std::ofstream(blocked + "/ocupado") << "x";
    }
    const common::LoadedLayout l = common::load_layout("ORDEN.PAN", 1);
    ASSERT_TRUE(l.ok);
    std::string order;
    for (const auto& r : l.rows) order += r.var;
    EXPECT_EQ(order, "ABC");
  }
  std::filesystem::remove_all(blocked);
}

}  // namespace
