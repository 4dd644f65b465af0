// The menu routines as a script calls them: a menu built with MENUBEGIN,
// MENUADDITEM and MENUEND, shown as a real pop-up and chosen from, the
// TMenu and TMenuItem messages, the thin menu wrappers and the owner-draw
// entry points painting on a device context.
#include <gtest/gtest.h>

#include "kit/desktop.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/painter.h"
#include "kit/scripted_user.h"
#include "ui/drawing.h"
#include "ui/owner_menu.h"
#include "ui/owner_menu_model.h"
#include "ui_pixels.h"
#include "ui_test_support.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

Value ev(const std::string& text) { return xb::eval(text); }

class MenuScript : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"OMENU", "OSUB", "OITEM", "CELEGIDO", "NPOS", "HMENU", "HSUB", "ASTRUCT", "NDC"})
      xb::declare_public(v, Value(), true);
    xb::set_var("CELEGIDO", Value::str(""));
  }
};

// A pop-up with an item, a sub-menu, a separator and a disabled item,
// built the way a script builds one.
void build_sample_menu() {
  ev("OMENU := MENUBEGIN(.T.)");
  ev("MENUADDITEM('&Nuevo', 'Crea un documento', , , {|o| CELEGIDO := o:cPrompt})");
  ev("MENUADDITEM('&Informes')");
  ev("OSUB := MENUBEGIN(.T.)");
  ev("MENUADDITEM('&Mensual' + CHR(9) + 'F5', , , , {|o| CELEGIDO := 'mensual ' + STR(o:nId, 5)})");
  ev("NPOS := LASTITEMPOS()");
  ev("MENUEND()");
  ev("MENUADDITEM('')");
  ev("MENUADDITEM('&Cerrar', , , .F., {|| CELEGIDO := 'no debía correr'})");
  ev("MENUEND()");
}

TEST_F(MenuScript, BuildingRoutinesNestMenusAndMarkTheBandItems) {
  build_sample_menu();
  EXPECT_EQ(xb::get_var("NPOS").n(), 1);  // the inner menu's pending items
  EXPECT_TRUE(ev("LASTMENU()").is_nil());  // nothing is being built any more
  EXPECT_TRUE(ev("OMENU:aItems[2]:oMenu == OMENU").l());
  EXPECT_EQ(ev("LASTITEMPOS()").n(), 0);
  EXPECT_EQ(ev("LEN(OMENU:aItems)").n(), 4);
  EXPECT_EQ(ev("OSUB:nLevel").n(), ev("OMENU:nLevel").n() + 1);
  // The second item opens the inner menu.
  EXPECT_TRUE(ev("OMENU:aItems[2]:bAction:hMenu == OSUB:hMenu").l());
  // Items of the outermost menu and separators have no band; inner ones do.
  EXPECT_FALSE(ev("OMENU:aItems[1]:lDegrad").l());
  EXPECT_FALSE(ev("OMENU:aItems[3]:lDegrad").l());
  EXPECT_TRUE(ev("OMENU:aItems[3]:lSeparator").l());
  EXPECT_TRUE(ev("OSUB:aItems[1]:lDegrad").l());
  EXPECT_EQ(ev("OSUB:aItems[1]:hBitmap").n(), 1);
  // A separator's when-clause always says no.
  EXPECT_FALSE(ev("EVAL(OMENU:aItems[3]:bWhen)").l());
  // Identifiers come after 20000 and differ.
  EXPECT_GT(ev("OMENU:aItems[1]:nId").n(), 20000);
  EXPECT_NE(ev("OMENU:aItems[1]:nId").n(), ev("OMENU:aItems[2]:nId").n());
  EXPECT_TRUE(ev("OMENU:GetMenuItem(OSUB:aItems[1]:nId):cPrompt = '&Mensual'").l());
  EXPECT_FALSE(ev("WWWITE()").l());
}

TEST_F(MenuScript, ActivateShowsThePopUpAndRunsTheChosenItemAfterItCloses) {
  build_sample_menu();
  const std::string file = uitest::png_path("menu_script.png");
  kit::ScriptedUser user;
  user.on("MENU").see("&Nuevo").png(file).menu("Informes/Mensual");
  ev("OMENU:Activate(10, 10)");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("CELEGIDO").s(), "mensual " + ev("STR(OSUB:aItems[1]:nId, 5)").s());
  EXPECT_TRUE(ev("OMENU:oLastItem == OSUB:aItems[1]").l());  // the very item, not a copy

  // The picture: the band from its left colour, then the item background.
  const QImage im = uitest::load_png(file);
  ASSERT_FALSE(im.isNull());
  const ui::MenuColors c = ui::main_menu_colors();
  EXPECT_EQ(uitest::pixel(im, 0, 10), c.band_left);
  EXPECT_EQ(uitest::pixel(im, ui::kBandWidth, 10), c.menu);

}

TEST_F(MenuScript, ADisabledItemCannotBeChosen) {
  build_sample_menu();
  kit::ScriptedUser refused;
  refused.on("MENU").menu("Cerrar");
  ev("OMENU:Activate(10, 10)");
  EXPECT_FALSE(refused.done()) << refused.transcript();  // the refusal is recorded as a failure
  EXPECT_NE(refused.report().find("deshabilitada"), std::string::npos) << refused.report();
  EXPECT_EQ(xb::get_var("CELEGIDO").s(), "");
}

TEST_F(MenuScript, CommandRunsAnItemUnlessItsWhenClauseRefuses) {
  ev("OMENU := TMenu():New(.F.)");
  ev("OITEM := TMenuItem():New('&Abrir', , , , {|o| CELEGIDO := 'abierto'})");
  ev("OMENU:Add(OITEM)");
  ev("OMENU:Command(OITEM:nId)");
  EXPECT_EQ(xb::get_var("CELEGIDO").s(), "abierto");
  xb::set_var("CELEGIDO", Value::str(""));
  ev("OITEM:bWhen := {|| .F.}");
  ev("OMENU:Command(OITEM:nId)");
  EXPECT_EQ(xb::get_var("CELEGIDO").s(), "");
  // Data and methods of the item.
  ev("OITEM:SetPrompt('A&brir archivo')");
  ev("OITEM:SetCheck(.T.)");
  EXPECT_EQ(ev("OITEM:cCaption").s(), "A&brir archivo");
  EXPECT_TRUE(ev("OITEM:lChecked").l());
  EXPECT_EQ(ev("OITEM:PropCount()").n(), 7);
  EXPECT_EQ(ev("OITEM:Property(7)").s(), "nId");
  EXPECT_EQ(ev("OITEM:Event(2)").s(), "OnClick");
  // Colours read and assigned by name.
  ev("OMENU:nClrMenu := 197121");
  EXPECT_EQ(ev("OMENU:nClrMenu").n(), 1 + 2 * 256 + 3 * 65536);
  // Save and Load carry the items' properties.
  ev("OSUB := TMenu():New(.T.):Load(OMENU:Save())");
  EXPECT_EQ(ev("OSUB:aItems[1]:cPrompt").s(), "A&brir archivo");
  EXPECT_TRUE(ev("OSUB:aItems[1]:lChecked").l());
  ev("OMENU:End()");
  EXPECT_FALSE(ev("ISMENU(OMENU:hMenu)").l());
}

TEST_F(MenuScript, WrappersWorkOnHandlesLikeTheWindowSystemsMenus) {
  ev("HMENU := CREATEPOPUPMENU()");
  ev("HSUB := CREATEPOPUPMENU()");
  ASSERT_TRUE(ev("ISMENU(HMENU)").l());
  ev("APPENDMENU(HMENU, 0, 101, '&Primero')");
  ev("APPENDMENU(HMENU, 2048, 0, '')");             // separator
  ev("APPENDMENU(HMENU, 16, HSUB, '&Más')");         // sub-menu
  ev("APPENDMENU(HMENU, 9, 103, '&Tercero')");       // grayed and checked
  ev("INSERTMENU(HMENU, 0, 1024, 100, '&Cero')");    // before position 0
  struct Case {
    const char* expr;
    double want;
  } cases[] = {
      {"GETMITEMCOUNT(HMENU)", 5},
      {"GETMITEMID(HMENU, 0)", 100},
      {"GETMITEMID(HMENU, 1)", 101},
      {"GETMITEMID(HMENU, 2)", 0},   // separator
      {"GETMITEMID(HMENU, 3)", -1},  // sub-menu
      {"GETSUBMENU(HMENU, 3) - HSUB", 0},
      {"GETMENUSTATE(HMENU, 103, 0)", 9},
      {"GETMENUSTATE(HMENU, 3, 1024)", 16},
      {"GETMENUSTATE(HMENU, 999, 0)", -1},
      {"ENABLEMENUITEM(HMENU, 103, 0)", 1},  // was grayed
      {"GETMENUSTATE(HMENU, 103, 0)", 8},
      {"CHECKMENUITEM(HMENU, 103, 0)", 8},   // was checked
      {"GETMENUSTATE(HMENU, 103, 0)", 0},
      {"GETMITEMCOUNT(12345)", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ev(c.expr).n(), c.want) << c.expr;
  EXPECT_EQ(ev("GETMENUSTRING(HMENU, 101, 0)").s(), "&Primero");
  EXPECT_TRUE(ev("MODIFYMENU(HMENU, 1, 1024, 111, '&Uno')").l());
  EXPECT_EQ(ev("GETMENUSTRING(HMENU, 111, 0)").s(), "&Uno");
  EXPECT_TRUE(ev("REMOVEMENU(HMENU, 0, 1024)").l());
  EXPECT_EQ(ev("GETMITEMCOUNT(HMENU)").n(), 4);
  EXPECT_FALSE(ev("REMOVEMENU(HMENU, 9, 1024)").l());
  EXPECT_EQ(ev("LOADMENU('NINGUNO')").n(), 0);
  EXPECT_TRUE(ev("DESTROYMENU(HMENU)").l());
  EXPECT_FALSE(ev("ISMENU(HMENU)").l());
  EXPECT_FALSE(ev("APPENDMENU(HMENU, 0, 1, 'x')").l());
}

TEST_F(MenuScript, MeasureItemGivesSeparatorsSixPixelsAndLaterBarsPopUpSizes) {
  ev("TMenu():New(.T.)");  // whatever ran before, the bar below is not the first menu
  ev("OMENU := MENUBEGIN(.F., , , , , , , , , , , .T.)");  // built as a bar
  ev("MENUADDITEM('&Archivo')");
  ev("MENUADDITEM('')");
  ev("MENUEND()");
  ASSERT_GT(ev("OMENU:nLevel").n(), 1);
  ev("ASTRUCT := {0, 0, OMENU:aItems[1]:nId, 0, 0, 0}");
  EXPECT_TRUE(ev("MENUMEASUREITEM(ASTRUCT, 140)").l());
  EXPECT_EQ(ev("ASTRUCT[4]").n(), 140);
  EXPECT_EQ(ev("ASTRUCT[5]").n(), 22);
  ev("ASTRUCT[3] := OMENU:aItems[2]:nId");
  ev("MENUMEASUREITEM(ASTRUCT, 140)");
  EXPECT_EQ(ev("ASTRUCT[5]").n(), 6);
  EXPECT_EQ(ev("GETMEAITEM(ASTRUCT)").n(), ev("OMENU:aItems[2]:nId").n());
  ev("CHGMENUMEA(ASTRUCT, 50, 60)");
  EXPECT_EQ(ev("GETMEAUSUR(ASTRUCT)[4] + GETMEAUSUR(ASTRUCT)[5]").n(), 110);
  ev("ASTRUCT[3] := 1");
  EXPECT_FALSE(ev("MENUMEASUREITEM(ASTRUCT, 140)").l());
}

// MENUDRAWITEM paints an item of a script's menu on a device context: the
// band, the highlight of a selected item, nothing for other actions.
TEST_F(MenuScript, DrawItemPaintsInTheMenusOwnColours) {
  ev("OMENU := MENUBEGIN(.T., , , 16448250, 0, 13107200, 16763080, "
     "56575, 46335, 0, 0)");
  ev("MENUADDITEM('&Uno')");
  ev("MENUADDITEM('&Dos')");
  ev("MENUEND()");
  kit::Dialog dlg("MENUDRAW", "Menú");
  dlg.set_size(200, 80);
  kit::Canvas canvas = dlg.canvas(1);
  canvas.move(0, 0, 200, 80);
  bool drawn = false, ignored = true;
  canvas.on_paint([&](kit::Painter& p) {
    p.fill(0, 0, 200, 80, kit::rgb(0, 255, 0));
    ui::DeviceContext dc(p);
    xb::set_var("NDC", Value::num(static_cast<double>(dc.handle())));
    drawn = ev("MENUDRAWITEM({1, 0, OMENU:aItems[1]:nId, 1, 0, OMENU:hMenu, NDC, {0, 0, 200, 22}, 0})").l() &&
            ev("MENUDRAWITEM({1, 0, OMENU:aItems[2]:nId, 2, 1, GETDRAWMENU({0,0,0,0,0,OMENU:hMenu}), NDC, "
               "{0, 30, 200, 52}, 0})").l();
    ignored = !ev("MENUDRAWITEM({1, 0, OMENU:aItems[1]:nId, 4, 0, OMENU:hMenu, NDC, {0, 60, 200, 80}, 0})").l();
  });
  const std::string file = uitest::png_path("menu_drawitem.png");
  ASSERT_TRUE(dlg.save_png(file));
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(ignored);  // the focus action paints nothing
  const QImage im = uitest::load_png(file);
  ASSERT_FALSE(im.isNull());
  EXPECT_EQ(uitest::pixel(im, 0, 10), kit::rgb(200, 200, 255));  // band, left edge
  EXPECT_EQ(uitest::pixel(im, 190, 5), kit::rgb(250, 250, 250)); // item background
  const kit::Color lit = uitest::pixel(im, 190, 32);               // highlight, below its border
  EXPECT_EQ(lit.r, 255);
  EXPECT_NEAR(lit.g, 218, 3);
  EXPECT_EQ(lit.b, 0);
  EXPECT_EQ(uitest::pixel(im, 190, 70), kit::rgb(0, 255, 0));    // untouched
  // A stale device context draws nothing.
  EXPECT_FALSE(ev("MENUDRAWITEM({1, 0, OMENU:aItems[1]:nId, 1, 0, OMENU:hMenu, NDC, {0, 0, 200, 22}, 0})").l());
}

TEST(OwnerMenuRoutines, LightColorByName) {
  xb::Args a{Value::integer(128), Value::integer(0)};
  EXPECT_EQ(xb::call_function("LIGHTCOLOR", a).n(), 128 + 128 * 256 + 128 * 65536);
}

}  // namespace

namespace {
TEST_F(MenuScript, AMenuShowsAgainAfterAChoice) {
  build_sample_menu();
  for (const char* choice : {"Nuevo", "Nuevo"}) {
    xb::set_var("CELEGIDO", Value::str(""));
    kit::ScriptedUser user;
    user.on("MENU").menu(choice);
    ev("OMENU:Activate(10, 10)");
    EXPECT_TRUE(user.done()) << user.report() << user.transcript();
    EXPECT_EQ(xb::get_var("CELEGIDO").s(), "&Nuevo");
  }
}
}  // namespace

namespace {

TEST_F(MenuScript, TrackPopupShowsAHandlesMenuAndReturnsTheChoice) {
  ev("HMENU := CREATEPOPUPMENU()");
  ev("APPENDMENU(HMENU, 0, 101, '&Primero')");
  ev("APPENDMENU(HMENU, 0, 102, '&Segundo')");
  kit::ScriptedUser user;
  user.on("MENU").see("&Segundo").menu("Segundo");
  EXPECT_EQ(ev("TRACKPOPUP(HMENU, 0, 10, 10, 0, NIL)").n(), 102);
  EXPECT_TRUE(user.done()) << user.report();
  kit::ScriptedUser esc;
  esc.on("MENU").close();
  EXPECT_EQ(ev("TRACKPOPUP(HMENU, 0, 10, 10, 0, NIL)").n(), 0);
  EXPECT_TRUE(esc.done()) << esc.report();
  EXPECT_EQ(ev("TRACKPOPUP(12345, 0, 10, 10, 0, NIL)").n(), 0);
}

TEST_F(MenuScript, SetMenuPutsAScriptsMenuOnTheMainWindow) {
  EXPECT_FALSE(ev("SETMENU(NIL, CREATEMENU())").l());  // no main window yet
  kit::Frame frame("Prueba de menús");
  ev("OMENU := MENUBEGIN(.F.)");
  ev("MENUADDITEM('&Archivo')");
  ev("MENUBEGIN(.T.)");
  ev("MENUADDITEM('&Abrir', , , , {|| CELEGIDO := 'abrir'})");
  ev("MENUEND()");
  ev("MENUEND()");
  ASSERT_TRUE(ev("SETMENU(NIL, OMENU:hMenu)").l());
  kit::ScriptedUser user;
  user.on("MAIN").menu("Archivo/Abrir").close();
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("CELEGIDO").s(), "abrir");
}

TEST_F(MenuScript, StandardSubmenusListTheirItemsAndActOnTheOwnerWindow) {
  struct Case {
    const char* method;
    const char* title;
    int items;
    const char* first;
  } cases[] = {
      {"AddMdi", "&Window", 8, "&Tile Vertical"},
      {"AddHelp", "&Help", 5, "&Contents"},
      {"AddEdit", "&Edit", 14, "&Undo\tCtrl+Z"},
      {"AddFile", "&File", 10, "&New...\tCtrl+N"},
  };
  kit::set_clipboard_text("algo que pegar");  // Paste is offered only then
  for (const Case& c : cases) {
    ev("OMENU := TMenu():New(.F.)");
    ev(std::string("OMENU:") + c.method + "()");
    EXPECT_EQ(ev("OMENU:aItems[1]:cPrompt").s(), c.title) << c.method;
    EXPECT_EQ(ev("LEN(OMENU:aItems[1]:bAction:aItems)").n(), c.items) << c.method;
    EXPECT_EQ(ev("OMENU:aItems[1]:bAction:aItems[1]:cPrompt").s(), c.first) << c.method;
  }
  kit::set_clipboard_text("");
  ev("OMENU := TMenu():New(.F.)");
  ev("OMENU:AddEdit()");
  EXPECT_EQ(ev("LEN(OMENU:aItems[1]:bAction:aItems)").n(), 13) << "an empty clipboard: no Paste";
  EXPECT_EQ(ev("OMENU:aItems[1]:bAction:aItems[6]:cPrompt").s(), "&Delete\tDel");
  // Without child windows the window list's items are disabled.
  ev("OMENU := TMenu():New(.F.)");
  ev("OMENU:AddMdi()");
  ev("OSUB := OMENU:aItems[1]:bAction");
  ev("OSUB:Initiate()");
  EXPECT_FALSE(ev("OSUB:aItems[1]:lActive").l());
}

}  // namespace

namespace {

// A menu never opens inside itself: every way of making it so is refused,
// so showing, searching or ending the menu always ends.
TEST_F(MenuScript, AMenuCannotBeMadeToContainItself) {
  ev("HMENU := CREATEPOPUPMENU()");
  ev("HSUB := CREATEPOPUPMENU()");
  ev("APPENDMENU(HSUB, 0, 201, '&Hoja')");
  ASSERT_TRUE(ev("APPENDMENU(HMENU, 16, HSUB, '&Sub')").l());
  EXPECT_FALSE(ev("APPENDMENU(HMENU, 16, HMENU, '&Yo')").l());
  EXPECT_FALSE(ev("APPENDMENU(HSUB, 16, HMENU, '&Arriba')").l());
  EXPECT_FALSE(ev("MODIFYMENU(HSUB, 201, 16, HSUB, '&Hoja')").l());
  EXPECT_EQ(ev("GETMITEMCOUNT(HMENU) + GETMITEMCOUNT(HSUB)").n(), 2);

  uitest::ErrorRecorder recorder;
  ev("OMENU := TMenu():New(.T.)");
  ev("OITEM := TMenuItem():New('&Bucle')");
  ev("OMENU:Add(OITEM)");
  ev("OITEM:bAction := OMENU");           // refused: the item lies in OMENU
  ev("OSUB := TMenu():New(.T.)");
  ev("OITEM := TMenuItem():New('&Otro')");
  ev("OITEM:bAction := OMENU");           // a loose item may open OMENU
  ev("OMENU:aItems[1]:bAction := OSUB");  // OMENU now opens OSUB
  ev("OSUB:Add(OITEM)");                  // refused: OSUB would open OMENU, which opens OSUB
  EXPECT_EQ(recorder.errors.size(), 2u);
  for (const std::string& e : recorder.errors) EXPECT_EQ(e, "Un menú no puede abrirse dentro de sí mismo");
  EXPECT_EQ(ev("LEN(OSUB:aItems)").n(), 0);
  ev("OMENU:End()");
}

}  // namespace

namespace {

TEST_F(MenuScript, KeysGoToTheAcceleratorTableAndWindowsKeepOneSystemMenu) {
  ev("OMENU := MENUBEGIN(.T.)");
  ev("MENUADDITEM('&Guardar' + CHR(9) + 'Ctrl+S', , , , , , , , , 8, 83)");
  ev("MENUADDITEM('&Otro')");
  EXPECT_TRUE(ev("OMENU:oAccTable == NIL").l());  // attached when the menu ends
  ev("MENUEND()");
  EXPECT_EQ(ev("LEN(OMENU:oAccTable)").n(), 1);
  EXPECT_EQ(ev("OMENU:oAccTable[1]:nVirtKey").n(), 83);
  EXPECT_EQ(ev("OMENU:oAccTable[1]:nVKState").n(), 8);

  ev("HMENU := GETSYSTEMMENU(NIL, .F.)");
  EXPECT_TRUE(ev("ISMENU(HMENU)").l());
  EXPECT_TRUE(ev("GETSYSTEMMENU(NIL, .F.) == HMENU").l());
}

// The accelerator table's entries become the keys the kit binds.
TEST(OwnerMenuRoutines, AcceleratorKeysNameTheirKeys) {
  const struct {
    int state, key;
    const char* keys;
  } cases[] = {{8, 'S', "Ctrl+S"},           {1 | 8, 'S', "Ctrl+S"},     {1, 0x74, "F5"},
               {1 | 4 | 16, 0x7B, "Alt+Shift+F12"}, {1 | 8, 0x2E, "Ctrl+Del"}, {1, '7', "7"},
               {0, '+', "+"},               {1, 0xE5, ""},            {0, 5, ""}};
  for (const auto& c : cases) EXPECT_EQ(ui::accelerator_keys(c.state, c.key), c.keys) << c.state << " " << c.key;
}

TEST_F(MenuScript, ColorMenuPaintsTheMainWindowsBarBackground) {
  const std::string file = uitest::png_path("barra_menu.png");
  uitest::in_main_window([&] {
    kit::main_frame()->menu_bar().popup("&Archivo").item("&Salir", [] {});
    ev("_COLORMENU(NIL, 255 + 200 * 256, .T.)");  // rgb(255, 200, 0)
    kit::process_events();
    ASSERT_TRUE(kit::main_frame()->save_png(file));
  });
  const QImage im = uitest::load_png(file);
  ASSERT_FALSE(im.isNull());
  EXPECT_EQ(uitest::pixel(im, im.width() - 4, 6), kit::rgb(255, 200, 0));
}

}  // namespace
