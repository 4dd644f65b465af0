// The table editors and the screens around them, over real tables in a
// scratch folder: print formats per terminal, the option dialog, the
// select-a-row browse that keeps every variable, the whole-table editor
// (locks, deletes on shared and exclusive opens) and the code-table grid
// editor.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog_object.h"
#include "kit/scripted_user.h"
#include "kit/text_screen.h"
#include "reports/table/table_report.h"
#include "test_scripts.h"
#include "ui/code_table_editor.h"
#include "ui/option_dialog.h"
#include "ui/print_formats.h"
#include "ui/table_editor.h"
#include "ui/ui_test_support.h"
#include "xbase/codepage.h"
#include "xbase/compare.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// The format scripts the program's runner ran, of those the test marked.
std::vector<std::string> scripts_run() { return testsupport::TestScripts::ran(); }

// Stand-ins for the routines of the layers above: the option suffix and a
// lookup of a code column.
void register_stand_ins() {
  // Registration happens once per process, since SetUp calls this function for every test.
  static bool done = false;
  if (done) return;
  done = true;
  // SUFIJO turns its numeric argument into integer text, so 2 gives "2".
  xb::register_functions({
      {"SUFIJO", [](xb::Args& a) { return Value::str(std::to_string(static_cast<int>(xb::arg(a, 0).n()))); }},
      // The lookup of a code column: puts a code in the record image.
      {"_F4PRUEBA",
       [](xb::Args&) {
         // Puts "Z9" into MCODIGO, which the code-table test later finds stored as "Z9  " in the
         // four-character CODIGO.
         xb::set_var("MCODIGO", Value::str("Z9"));
         return Value::logical(true);
       }},
  });
}

class Editors : public ::testing::Test {
 protected:
  void SetUp() override {
    register_stand_ins();
    char tmpl[] = "/tmp/zqed-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    // The temporary folder becomes the current directory, so relative tables such as ZQlista.dbf
    // and Qlvformt.dbf are created there; TearDown restores the old directory before removing the
    // folder.
    std::filesystem::current_path(dir_);
    // Each format's script: none exists, the runner runs nothing and the
    // marks tell which it was asked for.
    scripts_.emplace(dir_);
    // Only marked scripts are recorded. SELECFRM runs "ZQ" + format + ".XF", so format F2 appears
    // as ZQF2.XF in scripts_run().
    for (const char* name : {"ZQF1.XF", "ZQF2.XF", "ZQFMT_1.XF"}) scripts_->mark(name);
    // The terminal's folder, named as USER without its backslash; the later path
    // TERM01/../zqusers.dbf only resolves because this folder exists.
    std::filesystem::create_directories(dir_ + "/TERM01");
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    // OPCION and MODULO are checked after SELECFRM to see that they come back unchanged, and
    // MODULO GES42 is the option whose formats are listed.
    for (auto [name, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"G_CAMINO", Value::str("")}, {"USER", Value::str("TERM01\\")}, {"G_APL", Value::str("GES")},
             {"N_MENU", Value::integer(4)}, {"OPCION", Value::integer(2)}, {"MODULO", Value::str("GES42")}})
      xb::declare_public(name, v, true);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    scripts_.reset();
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A small code table CODIGOS (CODIGO C4, NOMBRE C20, VALOR N8.2).
  dbf::WorkArea& codes(bool shared = true, int rows = 3) {
    const std::string file = dir_ + "/codigos.dbf";
    // The file is built and filled only when it is missing, so rows counts only on the first call
    // in a test; later calls just reopen it with the sharing asked for.
    if (!std::filesystem::exists(file)) {
      dbf::Table::create(file, {{"CODIGO", 'C', 4}, {"NOMBRE", 'C', 20}, {"VALOR", 'N', 8, 2}});
      dbf::OpenOptions o;
      o.new_area = true;
      dbf::WorkArea& a = dbf::workareas().open(file, "CODIGOS", o);
      for (int i = 1; i <= rows; ++i) {
        EXPECT_TRUE(a.append_blank());
        a.put(0, Value::str("C" + std::to_string(i)));
        a.put(1, Value::str("Código número " + std::to_string(i)));
        a.put(2, Value::num(i * 10.5, 8, 2));
        a.commit();
        a.unlock_all();
      }
      // The filling area is closed so that the reopen below is a fresh open with the requested
      // sharing, selected and on the top row.
      dbf::workareas().close(a.number());
    }
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = shared;
    dbf::WorkArea& a = dbf::workareas().open(file, "CODIGOS", o);
    dbf::workareas().select(a.number());
    a.go_top();
    return a;
  }

  // Format rows of ZQlista for option GES42, and the terminal's remembered
  // format when given.
  void formats(const std::vector<std::string>& names, const std::string& remembered = {}) {
    // open_format_list returns the number of the area holding the format list; each name gets a
    // row for module GES42.
    dbf::WorkArea& l = *dbf::workareas().area(ui::open_format_list());
    for (const auto& n : names) {
      ASSERT_TRUE(l.append_blank());
      l.put(l.field_index("NOMBRE"), Value::str(n));
      l.put(l.field_index("DETALLE"), Value::str("Formato " + n));
      l.put(l.field_index("MODULO"), Value::str("GES42"));
      l.commit();
      l.unlock_all();
    }
    if (!remembered.empty()) {
      // The remembered row is written by position: terminal, module, format.
      dbf::WorkArea& q = *dbf::workareas().area(ui::open_chosen_formats());
      ASSERT_TRUE(q.append_blank());
      q.put(0, Value::str("TERM01\\"));
      q.put(1, Value::str("GES42"));
      q.put(2, Value::str(remembered));
      q.commit();
      q.unlock_all();
    }
    // Everything is closed so that SELECFRM opens the tables itself.
    dbf::workareas().close_all();
  }

  // The rows of Qlvformt as "TERMINAL|MODULO|FORMATO", trimmed.
  std::vector<std::string> remembered_rows() {
    std::vector<std::string> out;
    dbf::OpenOptions o;
    o.new_area = true;
    // Qlvformt is opened under its own alias in a new area and read by record number, skipping
    // deleted rows; each row joins the first three fields, trimmed, as in "TERM01\|GES42|F2".
    dbf::WorkArea& q = dbf::workareas().open(dir_ + "/Qlvformt.dbf", "QCHECK", o);
    for (uint32_t r = 1; r <= q.record_count(); ++r) {
      q.go_to(r);
      if (q.deleted()) continue;
      std::string row;
      for (int f = 0; f < 3; ++f) row += (f ? "|" : "") + xb::alltrim_text(q.get(f).s());
      out.push_back(row);
    }
    dbf::workareas().close(q.number());
    return out;
  }

  std::string dir_;
  std::filesystem::path old_;
  std::optional<testsupport::TestScripts> scripts_;
};

TEST(SizeHelpers, WidthHeightAndLogarithm) {
  const double m = kit::text_width("M");
  auto width = [&](double len) {
    // The expected width repeats the formula. For the trimmed "  Ventas  " the length is 6, so raw
    // = 0.39177489 × m × 6 + 4.15151120, divided by 4.5 unless raw passes 120, when it is divided
    // by 6.5 instead.
    const double raw = 0.39177489 * m * len + 4.15151120;
    return raw > 120 ? raw / 6.5 : raw / 4.5;
  };
  EXPECT_NEAR(ui::CALCULANCH2("  Ventas  "), width(6), 1e-9);  // trimmed
  EXPECT_NEAR(ui::CALCULANCH2(std::string(200, 'X')), width(200), 1e-9);  // the long divisor
  struct {
    int prompts;
    double factor;
  } heights[] = {{1, 1.69}, {2, 1.65}, {5, 1.57}, {8, 1.50}, {10, 1.47}, {11, 1.44}, {0, 1.44}};
  // The height factors shrink as the number of prompts grows, and 0 gets the same 1.44 as 11
  // prompts.
  for (const auto& h : heights) EXPECT_DOUBLE_EQ(ui::NFACTORALTO(h.prompts), h.factor) << h.prompts;
  EXPECT_NEAR(*ui::LOG10(1000), 3, 1e-12);
  EXPECT_NEAR(*ui::LOG10(1), 0, 1e-12);
  // LOG10 returns an empty optional for zero and for negative numbers; called by name, it gives
  // nil.
  EXPECT_FALSE(ui::LOG10(0));
  EXPECT_FALSE(ui::LOG10(-4));
  EXPECT_TRUE(xb::call_function("LOG10", {Value::integer(-1)}).is_nil());
}

TEST(OptionDialog, PromptMarksTheAcceleratorAndEscGivesZero) {
  struct {
    const char* text;
    const char* caption;
  } captions[] = {{"Con$tabilidad", "Con&tabilidad"}, {"  Ventas  ", "&Ventas"}, {"$Salir", "&Salir"}};
  // Each $ becomes &, surrounding spaces are dropped, and a text without $ gets & on its first
  // letter.
  for (const auto& c : captions) EXPECT_EQ(ui::prompt_caption(c.text), c.caption);

  // Each PROMPT call adds its text to the pending prompts held in AMENUPROMPTS; MENU2 takes them
  // and leaves that array empty, so every block calls collect again.
  auto collect = [] {
    for (const char* p : {"$Contado", "C$rédito", "$Anticipo"}) xb::call_function("PROMPT", {Value::integer(1), Value::integer(1), Value::str(p)});
  };
  {
    collect();
    kit::ScriptedUser user;
    // Down moves the highlight, and close() leaves the dialog as Esc does: MENU2 returns 0 and
    // sets LCANCMENU.
    user.on("TMIMENU").see("Seleccione su opción:").keys("{Down}").close();
    EXPECT_EQ(xb::call_function("MENU2", {Value(), Value::str("Forma de pago")}).n(), 0);  // Esc, an option highlighted
    EXPECT_TRUE(xb::get_var("LCANCMENU").l());
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_TRUE(xb::get_var("AMENUPROMPTS").a()->items.empty());
  }
  {
    collect();
    kit::ScriptedUser user;
    // Choosing "Crédito", the second prompt, makes MENU2 return 2 and clear LCANCMENU.
    user.on("TMIMENU").check_layout().set(102, "Crédito").png(uitest::png_path("menu2.png")).press("Continuar");
    EXPECT_EQ(xb::call_function("MENU2", {Value(), Value::str("Forma de pago")}).n(), 2);
    EXPECT_FALSE(xb::get_var("LCANCMENU").l());
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    collect();
    kit::ScriptedUser user;
    user.on("TMIMENU").press("Salir");
    // With seven arguments and Salir pressed, the result is still 0.
    EXPECT_EQ(xb::call_function("MENU2", {Value(), Value::str("Forma de pago"), Value(), Value(), Value(), Value(), Value::integer(3)}).n(), 0);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

// TMiMenu():New takes MENU2's arguments with the prompts first ({row,
// column, text} from PROMPT, or texts): the dialog starts on the default
// option and nOp keeps the choice, 0 when left with Salir.
TEST_F(Editors, ANewOptionMenuTakesTheArgumentsOfMenu2) {
  struct Case {
    const char* prompts;
    const char* action;  // the option set before Continuar; nullptr: Salir
    int n_op;
  } cases[] = {
      {"{{1, 1, '&Contado'}, {2, 1, 'C&rédito'}, {3, 1, '&Anticipo'}}", "Anticipo", 3},
      {"{'&Contado', 'C&rédito'}", nullptr, 0},
      {"{'&Contado', 'C&rédito'}", "", 2},  // Continuar on the default option
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompts);
    kit::ScriptedUser user;
    auto& on = user.on("TMIMENU").see("Forma de pago").see("Seleccione su opción:");
    if (!c.action) on.press("Salir");
    else if (*c.action) on.set(102, c.action).press("Continuar");
    else on.press("Continuar");
    // Continuar without a choice gives the default option that New was given; Salir gives 0.
    const Value n = xb::eval(std::string("TMiMenu():New(") + c.prompts + ", 'Forma de pago', 2, 5, 8, 20, 2):nOp");
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(n.n(), c.n_op);
    // LCANCMENU is set exactly when nOp ends at 0.
    EXPECT_EQ(xb::get_var("LCANCMENU").l(), c.n_op == 0);
  }
}

// PINTAOTROS by name gives a caller's own dialog the option dialog's
// frame and buttons: Continuar hands the radio menu's option to the menu
// object, Salir leaves LCANCMENU set.
TEST_F(Editors, PintaotrosByNamePutsContinuarAndSalirOnACallersDialog) {
  // A new menu object holds nOp 1: Continuar copies the radio's 2 into it, while Salir leaves it
  // at 1 and sets LCANCMENU.
  struct Case {
    const char* button;
    double n_op;
    bool cancelled;
  } cases[] = {{"Continuar", 2, false}, {"Salir", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    auto dlg = std::make_shared<kit::Dialog>("MIMENU", "Opciones");
    dlg->set_size(300, 200);
    Value option = Value::integer(1);
    dlg->radio(102, {"&Uno", "&Dos"}, kit::bind_value(option)).move(16, 20, 160, 48);
    const Value menu = xb::call_function("TMIMENU");
    // PINTAOTROS adds the frame and the Continuar and Salir buttons to the caller's dialog and
    // ties them to this menu object.
    xb::call_function("PINTAOTROS", {kit::dialog_value(dlg), menu});
    kit::ScriptedUser user;
    user.on("MIMENU").set(102, "Dos").check_layout().press(c.button);
    dlg->activate();
    EXPECT_TRUE(user.done()) << user.report();
    // A fresh TMIMENU still has nOp 1, so the choice is kept in the object that was passed to
    // PINTAOTROS.
    EXPECT_EQ(xb::eval("TMIMENU():nOp").n(), 1);  // a new menu is untouched
    xb::Args none;
    Value n_op;
    // send returns true when the object answers the message, and the answer is placed in n_op.
    ASSERT_TRUE(menu.o()->send("NOP", none, n_op));
    EXPECT_EQ(n_op.n(), c.n_op);
    EXPECT_EQ(xb::get_var("LCANCMENU").l(), c.cancelled);
  }
}

TEST_F(Editors, Dbedit2LeavesEveryVariableButTheAnswer) {
  codes();
  // Values of several types are declared beforehand; after DBEDIT2 each one is expected back with
  // the same type and value, except LSELEPESQ, which the choice sets to .T.
  const std::vector<std::pair<const char*, Value>> before = {
      {"LCANCSELE", Value::logical(true)}, {"TECLA", Value::str("abc")}, {"SALIDA", Value::integer(13)},
      {"CNOMBRE", Value::str("Peña")},     {"NTOTAL", Value::num(12.5, 6, 2)}, {"LSELEPESQ", Value::logical(false)}};
  for (const auto& [n, v] : before) xb::declare_public(n, v, true);
  kit::ScriptedUser user;
  // Down moves to record 2 before Salir, and that row stays current afterwards.
  user.on("EDITOR2").see("Código número 1").keys("{Down}").png(uitest::png_path("editor2.png")).press("Salir");
  xb::call_function("DBEDIT2", {Value::integer(1), Value::integer(1), Value::integer(20), Value::integer(70),
                                Value::array({Value::str("CODIGO"), Value::str("NOMBRE")}), Value(), Value(),
                                Value::array({Value::str("Código"), Value::str("Nombre")})});
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(xb::get_var("LSELEPESQ").l());
  for (const auto& [n, v] : before) {
    if (std::string(n) == "LSELEPESQ") continue;
    EXPECT_EQ(xb::get_var(n).type(), v.type()) << n;
    EXPECT_TRUE(xb::values_equal(xb::get_var(n), v)) << n;
  }
  EXPECT_EQ(dbf::workareas().current()->recno(), 2u);  // the chosen row is current
  // The browse leaves no variable P1 behind.
  EXPECT_FALSE(xb::var_exists("P1"));
}

TEST_F(Editors, FormatChoiceWithoutFormatsOpensTheBrowseAndRunsNoScript) {
  kit::ScriptedUser user;
  user.on("BROWSEFRM").check_layout().png(uitest::png_path("browsefrm.png")).press("Continuar");
  // With no formats listed, Continuar gives an empty name, no script runs and no row is
  // remembered, although ZQlista and its index are created in the current folder.
  EXPECT_EQ(ui::SELECFRM(), "");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(scripts_run().empty());
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/ZQlista.dbf"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/zqlistax.cdx"));
  EXPECT_TRUE(remembered_rows().empty());
  EXPECT_EQ(xb::get_var("OPCION").n(), 2);  // the option's variables come back
  EXPECT_EQ(xb::get_var("MODULO").s(), "GES42");
}

TEST_F(Editors, FormatChoiceFallsBackToTheFirstAndRemembersOnce) {
  struct Case {
    const char* what;
    std::string remembered;
    std::string format;
  } cases[] = {
      {"a remembered format still listed", "F2", "F2"},
      {"a remembered format deleted from the list", "F9", "F1"},
      {"no row for this terminal yet", "", "F1"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh folder, so the format list, the remembered table and the
    // script marks all begin empty.
    TearDown();
    SetUp();
    formats({"F1", "F2"}, c.remembered);
    for (int run = 0; run < 2; ++run) {
      kit::ScriptedUser user;
      user.on_title("Atención.....").see("¿ Desea seleccionar Formato ?").press("No");
      EXPECT_EQ(ui::SELECFRM(), c.format) << c.what;
      EXPECT_TRUE(user.done()) << user.report();
    }
    // Both runs answer No and both run the format's script, hence two entries. The remembered row
    // keeps what it had, so F9, no longer listed, stays remembered while F1 is used.
    EXPECT_EQ(scripts_run(), std::vector<std::string>(2, "ZQ" + c.format + ".XF")) << c.what;
    // One row for the terminal, appended the first time only.
    EXPECT_EQ(remembered_rows(), std::vector<std::string>{"TERM01\\|GES42|" + (c.remembered.empty() ? c.format : c.remembered)})
        << c.what;
  }
}

TEST_F(Editors, ATypedFormatNameHoldsOnlyLettersDigitsAndUnderscore) {
  struct {
    const char* name;
    bool ok;
  } names[] = {{"FMT_1", true}, {"  AB  ", true}, {"A-1", false}, {"..\\X", false}, {"A B", false}, {"", false}, {"Ñ1", false}};
  // Surrounding spaces are allowed and trimmed; hyphens, path characters, inner spaces, an empty
  // name and letters outside A–Z are refused.
  for (const auto& n : names) EXPECT_EQ(ui::valid_format_name(n.name), n.ok) << n.name;

  kit::ScriptedUser user;
  // Incluir opens AGREGAFRM. The first Aceptar with "A/1" raises the bad-name alert; then FMT_1
  // with its description is accepted and listed, and Continuar chooses it.
  user.on("BROWSEFRM").press("Incluir").see("FMT_1").press("Continuar");
  user.on("AGREGAFRM").check_layout().set(102, "A/1").press("Aceptar").set(102, "FMT_1").set(104, "Factura carta")
      .png(uitest::png_path("agregafrm.png")).press("Aceptar");
  user.on("MSGALERT").see(ui::kBadFormatName).press("Aceptar");
  EXPECT_EQ(ui::SELECFRM(), "FMT_1");
  EXPECT_TRUE(user.done()) << user.report();
  // Choosing FMT_1 runs ZQFMT_1.XF once and remembers it for the terminal.
  EXPECT_EQ(scripts_run(), std::vector<std::string>{"ZQFMT_1.XF"});
  EXPECT_EQ(remembered_rows(), std::vector<std::string>{"TERM01\\|GES42|FMT_1"});
}

TEST(CodeTableEditor, LayoutFollowsTheColumnsWidth) {
  struct {
    int sum;
    int w, dialog_w;
    bool right;
  } cases[] = {
      {10, 55, 230, true},     // narrow: buttons beside the grid
      {46, 217, 554, true},    // still under 220
      {47, 221, 520, false},   // between: the default width, buttons below
      {56, 262, 524, false},   // over 260: twice the grid
      {100, 460, 920, false},
  };
  // The cases give the layout rules. A grid width under 220 puts the buttons beside it (sum 46
  // gives w 217 and dialog 554). Between 220 and 260 the dialog keeps 520 with the buttons below,
  // and over 260 the dialog is twice the grid (262 gives 524). The height is 400 in every case,
  // with the grid plus 8 fitting inside it.
  for (const auto& c : cases) {
    const ui::CodeTableLayout l = ui::code_table_layout(c.sum);
    EXPECT_EQ(l.w, c.w) << c.sum;
    EXPECT_EQ(l.dialog_w, c.dialog_w) << c.sum;
    EXPECT_EQ(l.buttons_right, c.right) << c.sum;
    EXPECT_EQ(l.dialog_h, 400);
    EXPECT_LE(l.grid_h + 8, l.dialog_h);
  }
}

TEST_F(Editors, CodeTableEditorNeedsItsSearchFields) {
  codes();
  // An empty list of search fields makes ZQEDCTRA3 show kNeedSearchFields and return without
  // leaving LEDCTRAVS at .T.
  xb::declare_public("AFLBUSEDT3", Value::array(std::vector<Value>{}), true);
  xb::declare_public("ATFLBSEDT3", Value::array({Value::str("Código")}), true);
  kit::ScriptedUser user;
  user.on("MSGINFO").see(ui::kNeedSearchFields).press("Aceptar");
  ui::ZQEDCTRA3("Códigos");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(xb::get_var("LEDCTRAVS").l());
}

TEST_F(Editors, CodeTableEditorAppendsDeletesAndLooksUp) {
  dbf::WorkArea& a = codes();
  auto column = [](const char* head, const char* field, int width, const char* valid) {
    return Value::array({Value::integer(0), Value::str(head), Value::str(field), Value::integer(width), Value::str(""), Value::str(valid)});
  };
  // Columns are {0, caption, field, width, picture, valid text}; the code column's valid text
  // calls _F4PRUEBA, which writes "Z9" into MCODIGO.
  xb::declare_public("EDC", Value::array({column("Código", "CODIGO", 4, "_F4PRUEBA()"), column("Nombre", "NOMBRE", 20, ".T.")}), true);
  xb::declare_public("AFLBUSEDT3", Value::array({Value::str("CODIGO")}), true);
  xb::declare_public("ATFLBSEDT3", Value::array({Value::str("Código")}), true);
  // A caller's F4 handler is installed so the test can check that it is back once the editor ends.
  xb::set_key(xb::K_F4, uitest::block([](xb::Args&) { return Value(); }));
  kit::ScriptedUser user;
  // Below the last row, Down opens a new row, and an empty code edit lets the lookup fill in Z9.
  // Eliminar on the top row deletes record 1 once MSGYESNO is answered Sí. close() does not end
  // the editor; only Terminar does.
  user.on("ZQEDCTRA3")
      .check_layout()
      .call([](kit::WindowView&) { EXPECT_TRUE(xb::get_var("LEDCTRAVS").l()); })
      .grid_end(101)
      .keys("{Down}")                          // below the last row: a new row
      .edit_cell(101, 1, "")                   // the code's lookup fills it
      .edit_cell(101, 2, "Nuevo código")
      .grid_top(101)
      .press("Eliminar")                       // asks first
      .keys("{Home}{F4}")                      // the code's editor, with its lookup button
      .png(uitest::png_path("zqedctra3.png"))
      .keys("{Esc}")
      .close()                                 // only Terminar closes
      .press("Terminar");
  user.on("MSGYESNO").see("Borrar este registro ?").press("Sí");
  ui::ZQEDCTRA3("Códigos de prueba");
  EXPECT_TRUE(user.done()) << user.report();
  // The three rows plus the new one make 4; record 1 stays in the file marked deleted, and LSALIR
  // is .T. after Terminar.
  EXPECT_EQ(a.record_count(), 4u);
  a.go_to(4);
  EXPECT_EQ(a.get(0).s(), "Z9  ");
  EXPECT_EQ(xb::alltrim_text(a.get(1).s()), "Nuevo código");
  a.go_to(1);
  EXPECT_TRUE(a.deleted());
  EXPECT_FALSE(xb::get_var("LEDCTRAVS").l());
  EXPECT_TRUE(xb::get_set_key(xb::K_F4).is_block());  // the caller's handler is back
  EXPECT_TRUE(xb::get_var("LSALIR").l());
}

// A child process that holds record `rec` of the table until told to let go.
class LockHolder {
 public:
  // Two pipes are used: the child reports through up whether it locked the record and then waits
  // on down. The parent reads that answer first, so the lock is held before the test goes on.
  LockHolder(const std::string& file, uint32_t rec) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      char c = 'n';
      // The table is never destroyed in the child: _exit skips destructors, so the lock stays
      // until the process ends.
      std::unique_ptr<dbf::Table> t;  // holds the lock until the process ends
      try {
        t = dbf::Table::open(file, true, false);
        c = t->lock_record(rec) ? 'y' : 'n';
      } catch (...) {
      }
      // If the answer cannot be written, the child exits with 2; the parent then reads nothing and
      // locked() stays false.
      if (::write(up[1], &c, 1) != 1) ::_exit(2);
      ::read(down[0], &c, 1);  // until the parent is done
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    release_ = down[1];
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    locked_ = c == 'y';
    ::close(up[0]);
  }
  // Closing the release end makes the child's read return at end of file, so the child exits and
  // waitpid reaps it.
  ~LockHolder() {
    ::close(release_);
    int st = 0;
    ::waitpid(pid_, &st, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

TEST_F(Editors, TableEditorWritesACellUnlessAnotherProcessHoldsTheRecord) {
  dbf::WorkArea& a = codes();
  {
    kit::ScriptedUser user;
    // Editing the name of record 1 through the grid writes "Cambiado" when no other process holds
    // the record.
    user.on("Edit_Tabl").see("Archivo: codigos.dbf").check_layout().edit_cell(101, 2, "Cambiado")
        .png(uitest::png_path("edit_tabl.png")).press("Salir");
    ui::MIBROWSEG("Archivo: codigos.dbf");
    EXPECT_TRUE(user.done()) << user.report();
    a.go_to(1);
    EXPECT_EQ(xb::alltrim_text(a.get(1).s()), "Cambiado");
  }
  {
    LockHolder other(dir_ + "/codigos.dbf", 1);
    ASSERT_TRUE(other.locked());
    kit::ScriptedUser user;
    // While the other process holds record 1, the same edit shows "Fichero no disponible" and the
    // name stays "Cambiado".
    user.on("Edit_Tabl").edit_cell(101, 2, "Otro terminal").press("Salir");
    user.on("MSGALERT").see("Fichero no disponible").press("Aceptar");
    ui::MIBROWSEG("Códigos");
    EXPECT_TRUE(user.done()) << user.report();
  }
  a.go_to(1);
  EXPECT_EQ(xb::alltrim_text(a.get(1).s()), "Cambiado");  // nothing written
}

TEST_F(Editors, DeletePacksOnlyAnExclusiveOpen) {
  struct Case {
    bool shared;
    uint32_t records_after;
  } cases[] = {{true, 3}, {false, 2}};
  for (const auto& c : cases) {
    // Each case gets a fresh folder, so the table is built again with three rows.
    TearDown();
    SetUp();
    dbf::WorkArea& a = codes(c.shared);
    kit::ScriptedUser user;
    // Borrar asks through ALERT. After Si, a shared open keeps 3 records and an exclusive one is
    // packed to 2; either way check_table finds no problem once the table is closed.
    user.on("Edit_Tabl").press("Borrar").press("Salir");
    user.on("ALERT").see("Desea eliminar este registro ?").press("Si");
    ui::MIBROWSEG("Códigos");
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(a.record_count(), c.records_after) << c.shared;
    dbf::workareas().close_all();
    EXPECT_TRUE(dbf::check_table(dir_ + "/codigos.dbf", {}).empty()) << c.shared;
  }
}

TEST_F(Editors, AMemoCellOpensItsOwnTextBox) {
  const std::string file = dir_ + "/notas.dbf";
  dbf::Table::create(file, {{"CODIGO", 'C', 4}, {"NOTA", 'M', 10}});
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open(file, "NOTAS", o);
  dbf::workareas().select(a.number());
  ASSERT_TRUE(a.append_blank());
  a.put(0, Value::str("N1"));
  a.commit();
  a.unlock_all();
  a.go_top();
  kit::ScriptedUser user;
  // End goes to the memo column, the last one, and Modificar opens MEMOEDIT for it; the text
  // entered there is stored in the memo field.
  user.on("Edit_Tabl").keys("{End}").press("Modificar").press("Salir");
  user.on("MEMOEDIT").check_layout().set(101, "Una nota larga con dos líneas").press("Aceptar");
  ui::MIBROWSEG("Notas");
  EXPECT_TRUE(user.done()) << user.report();
  a.go_to(1);
  EXPECT_EQ(a.get(1).s(), "Una nota larga con dos líneas");
}

TEST_F(Editors, EditorSearchesChoosesAndRunsItsRoutine) {
  codes(true, 5);
  // The counter is static so that the capture-less lambda can reach it, and it is reset in case
  // the test runs again.
  static int runs = 0;
  runs = 0;
  xb::register_function("TRASELEGIR", [](xb::Args&) {
    ++runs;
    return Value();
  });
  xb::declare_public("TIT", Value::str(""), true);
  xb::declare_public("SALIDA", Value::integer(13), true);
  // Column rows here are {caption, expression, nil, nil, width}; the combo lists the captions.
  auto column = [](const char* head, const char* expr, int width) {
    return Value::array({Value::str(head), Value::str(expr), Value(), Value(), Value::integer(width)});
  };
  const Value spec = Value::array({column("Código", "CODIGO", 4), column("Razon social", "NOMBRE", 20), column("Valor", "VALOR", 8)});
  struct Case {
    const char* button;
    bool chosen;
    uint32_t record;
    int runs;
  } cases[] = {{"Seleccionar", true, 4, 1}, {"Cancelar", false, 4, 1}};  // runs: so far
  // Searching "número 4", contained and in any case, under Razon social puts the pointer on record
  // 4. TRASELEGIR runs on Seleccionar only, so the count stays at 1 after Cancelar, which also
  // leaves record 4 current.
  for (const auto& c : cases) {
    dbf::workareas().current()->go_top();
    kit::ScriptedUser user;
    user.on("EDITOR")
        .see("Seleccione un dato")
        .check_layout()
        .set(102, "Razon social")  // the combo lists captions, not expressions
        .set(103, "número 4")  // contained, any case
        .keys("{Enter}")
        .png(uitest::png_path("editor.png"))
        .close()  // Esc does not close it
        .press(c.button);
    // EDITOR takes the column spec as its eighth argument, the array naming the routine to run
    // after a choice as its ninth, and 2 as its tenth.
    xb::call_function("EDITOR", {Value(), Value(), Value(), Value(), Value(), Value(), Value(), spec,
                                 Value::array({Value::str("TRASELEGIR")}), Value::integer(2)});
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::get_var("LSELEPESQ").l(), c.chosen) << c.button;
    EXPECT_EQ(xb::get_var("LCANCSELE").l(), !c.chosen) << c.button;
    EXPECT_EQ(dbf::workareas().current()->recno(), c.record) << c.button;
    EXPECT_EQ(runs, c.runs) << c.button;
    // On a choice, TECLA takes SALIDA's 13; on cancel it holds fourteen "r" characters.
    if (c.chosen) EXPECT_EQ(xb::get_var("TECLA").n(), 13);  // SALIDA, on the choice
    else EXPECT_EQ(xb::get_var("TECLA").s(), std::string(14, 'r'));
  }
}

TEST_F(Editors, ListingsPrintEveryFieldAndReturnToTheTop) {
  // With 120 rows and the pointer on 50, both listings are expected to leave the pointer on record
  // 1.
  dbf::WorkArea& a = codes(true, 120);
  a.go_to(50);
  xb::declare_public("G_EMPRESA", Value::str("EMPRESA DE PRUEBA"), true);
  // REPORT writes to listing_file("Report") and returns that path; more than 1000 bytes are
  // expected for 120 rows.
  const std::string report = ui::REPORT(Value());
  EXPECT_EQ(report, ui::listing_file("Report"));
  EXPECT_GT(std::filesystem::file_size(report), 1000u);
  EXPECT_EQ(a.recno(), 1u);
  a.go_to(50);
  kit::ScriptedUser user;  // the processing box is not modal: nothing to answer
  const std::string listing = ui::REPMIBRW(Value(), "Códigos");
  EXPECT_TRUE(std::filesystem::exists(listing));
  EXPECT_EQ(a.recno(), 1u);
  // REPMIBRW's listing is a PDF: its first five bytes are %PDF-.
  std::string head(8, ' ');
  std::ifstream(listing).read(head.data(), 8);
  EXPECT_EQ(head.substr(0, 5), "%PDF-");
}

TEST(TextBrowse, KeysBecomeTheBrowseMessages) {
  // Recorder answers as a TBROWSE, records each message name and returns 1 for both COLPOS and
  // FREEZE, so the current column counts as frozen.
  struct Recorder : xb::Object {
    std::vector<std::string> heard;
    std::string class_name() const override { return "TBROWSE"; }
    bool send(const std::string& m, xb::Args&, Value& r) override {
      heard.push_back(m);
      if (m == "COLPOS") r = Value::integer(1);
      if (m == "FREEZE") r = Value::integer(1);
      // STABILIZE answers stable only once more than three messages have been heard, so ESTABILIZE
      // sends it four times.
      if (m == "STABILIZE") r = Value::logical(heard.size() > 3);
      return true;
    }
  };
  auto rec = std::make_shared<Recorder>();
  const Value b = Value::object(rec);
  struct {
    int key;
    const char* msg;
  } keys[] = {{xb::K_UP, "UP"}, {xb::K_PGDN, "PAGEDOWN"}, {xb::K_CTRL_PGUP, "GOTOP"}, {xb::K_CTRL_LEFT, "PANLEFT"}, {xb::K_END, "END"}};
  for (const auto& k : keys) {
    rec->heard.clear();
    // TECLASBR maps each navigation key to exactly one browse message and returns .T.; a key it
    // does not handle, such as "x", gives .F.
    EXPECT_TRUE(xb::call_function("TECLASBR", {b, Value::integer(k.key)}).l());
    EXPECT_EQ(rec->heard, std::vector<std::string>{k.msg});
  }
  EXPECT_FALSE(xb::call_function("TECLASBR", {b, Value::integer('x')}).l());
  // A frozen column is not editable.
  kit::ScriptedUser user;
  user.on("ALERT").see("Area no editable.").press("Aceptar");
  // On the frozen current column, "e" shows the "Area no editable." alert instead of editing, and
  // still returns .T.
  EXPECT_TRUE(xb::call_function("TECLASBR", {b, Value::integer('e')}).l());
  EXPECT_TRUE(user.done()) << user.report();
  rec->heard.clear();
  xb::call_function("ESTABILIZE", {b});
  EXPECT_EQ(rec->heard.size(), 4u);  // until it answers stable
  xb::declare_public("C", Value::str("W+/B,N/W"), true);
  // GETCOLOR returns the part of C before the comma, and MENU gives back its number, 7.
  EXPECT_EQ(xb::call_function("GETCOLOR").s(), "W+/B");
  EXPECT_EQ(xb::call_function("MENU", {Value::integer(7)}).n(), 7);
}

// The text browse loop over a browse object the program makes: Down moves
// to the second row, "e" edits its cell (the frozen code column is never
// the current one), the value is written and shown, Esc ends the loop.
TEST_F(Editors, TheTextBrowseLoopEditsTheCurrentCell) {
  dbf::WorkArea& a = codes(true);
  auto send = [](const Value& o, const char* msg, xb::Args args = {}) {
    Value r;
    o.o()->send(msg, args, r);
    return r;
  };
  // The browse covers text rows 2 to 8, which are read back below; column 1, the code, is frozen.
  const Value browse = xb::call_function("TBROWSEDB", {Value::integer(2), Value::integer(0), Value::integer(8), Value::integer(79)});
  for (const char* field : {"CODIGO", "NOMBRE"})
    send(browse, "ADDCOLUMN", {xb::call_function("TBCOLUMNNEW", {Value::str(field), xb::eval(std::string("{|| ") + field + "}")})});
  send(browse, "_FREEZE", {Value::integer(1)});
  // In the cases, Down then e edits the name in row 2. Ctrl+PgDn, Left and Enter edit record 3,
  // the last one. A lone "t" ends the loop with no editor, leaving record 1 as it was.
  struct Case {
    std::vector<int> keys;
    const char* typed;  // nullptr: no editor opens
    uint32_t record;
    const char* name;
  } cases[] = {
      {{xb::K_DOWN, 'e'}, "Renombrado", 2, "Renombrado"},
      {{xb::K_CTRL_PGDN, xb::K_LEFT, xb::K_ENTER}, "Último", 3, "Último"},
      {{'t'}, nullptr, 1, "Código número 1"},  // "t" ends the loop as Esc does
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    a.go_top();
    kit::ScriptedUser user;
    // Keys stuffed before the editor opens would answer it: Esc, which ends
    // the loop, is typed while the editor is open.
    if (c.typed)
      user.on("EDITA1").see("NOMBRE").set(102, c.typed).call([](kit::WindowView&) {
        // Esc is stuffed while the editor is open, so it reaches the loop after Aceptar instead of
        // answering the editor.
        xb::stuff_key_codes({xb::K_ESC});
      }).press("Aceptar");
    xb::stuff_key_codes(c.keys);
    xb::call_function("MIBROWSE", {browse, Value::integer(20), Value::integer(2)});
    EXPECT_TRUE(user.done()) << user.report();
    a.go_to(c.record);
    EXPECT_EQ(xb::rtrim_text(a.get(1).s()), c.name);
    // The edit leaves no record lock behind.
    EXPECT_TRUE(xb::call_function("DBRLOCKLIST").a()->items.empty());
    // The row drawn on the text screen shows the value written.
    std::string screen;
    for (int row = 2; row <= 8; ++row) screen += kit::text_screen().row_utf8(row) + "\n";
    // The name is converted from code page 1252 to UTF-8 to match the screen rows, which are read
    // as UTF-8.
    EXPECT_NE(screen.find(xb::cp1252_to_utf8(c.name)), std::string::npos) << screen;
  }
}

TEST_F(Editors, MidbuSaysWhenTheFileIsMissing) {
  kit::ScriptedUser user;
  // MIDBU asks for a file, and a name that does not exist gets the "NO Existe" alert.
  user.on("CGETFILE").check_layout().set(102, "noexiste.dbf").press("Aceptar");
  user.on("MSGALERT").see("NO Existe").press("Aceptar");
  ui::MIDBU();
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace

namespace {

// The table editor never opens the tables of who may do what, nor a table
// outside the program and company folders: each is refused, naming the
// option to use, and left byte for byte as it was.
TEST_F(Editors, MidbuRefusesTheSecurityTablesAndFilesOutsideTheFolders) {
  // This table sits in the parent of the test folder and is reached both as "../zqed_fuera.dbf"
  // and by its full path.
  const std::string outside = std::filesystem::path(dir_).parent_path().string() + "/zqed_fuera.dbf";
  // The security tables are made in the current folder; the refusals must hold whatever the case
  // of the name, as "SACLAVES.ORG" checks.
  dbf::Table::create("Saclaves.org", {{"CLAVE", 'C', 10, 0, 0}});
  dbf::Table::create("BuffPsw77.dbf", {{"CLAVE", 'C', 10, 0, 0}});
  dbf::Table::create("zqSupPos.dbf", {{"NOMBRE", 'C', 40, 0, 0}});
  dbf::Table::create("ZQUSERS.DBF", {{"ACTIVO", 'C', 1, 0, 0}});
  dbf::Table::create(outside, {{"CLAVE", 'C', 10, 0, 0}});
  const struct {
    std::string file;
    const char* told;
  } cases[] = {{"Saclaves.org", "Use la opción \"Seguridad › Usuarios del sistema\""},
               {"SACLAVES.ORG", "Use la opción \"Seguridad › Usuarios del sistema\""},
               {"BuffPsw77.dbf", "Use la opción \"Seguridad › Usuarios del sistema\""},
               {"zqSupPos.dbf", "Use la opción \"Seguridad › Supervisores P.O.S.\""},
               {"TERM01/../zqusers.dbf", "Use la opción \"Seguridad › Control de Terminales\""},
               {"../zqed_fuera.dbf", "no está en la carpeta del programa ni en la de la empresa"},
               {outside, "no está en la carpeta del programa ni en la de la empresa"}};
  const auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::map<std::string, std::string> before;
  // Each file's bytes are read before any attempt, so the end can show that nothing was written.
  for (const auto& c : cases) before[c.file] = bytes(c.file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    kit::ScriptedUser user;
    user.on("CGETFILE").set(102, c.file).press("Aceptar");
    user.on("MSGSTOP").see(c.told).check_layout().keys("{Enter}");
    ui::MIDBU();
    EXPECT_TRUE(user.done()) << user.report();
    // No area named TEMPOR is open after a refusal.
    EXPECT_EQ(dbf::workareas().find_alias("TEMPOR"), 0);
  }
  for (const auto& c : cases) EXPECT_EQ(bytes(c.file), before[c.file]) << c.file;
  std::filesystem::remove(outside);

  // The editors over an area opened otherwise refuse it the same way.
  dbf::WorkArea& users = dbf::workareas().open("Saclaves.org", "CLAVES", {});
  kit::ScriptedUser user;
  user.on("MSGSTOP").see("es la de los usuarios del sistema y sus permisos").keys("{Enter}");
  user.on("MSGSTOP").see("es la de los usuarios del sistema y sus permisos").keys("{Enter}");
  ui::MIBROWSEG("Archivo: Saclaves.org");
  xb::call_function("BROWSEFW");
  EXPECT_TRUE(user.done()) << user.report();
  dbf::workareas().close(users.number());
}

}  // namespace
