// Codes and long names in the table screens' grids at a proportional font:
// the whole-table editor, the pick list and the record card show every
// character of them (the layout check reports a clipped cell).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/record_card.h"
#include "ui/record_pick_list.h"
#include "ui/table_editor.h"
#include "ui_test_support.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

// Each test gets a fresh temporary folder holding one open, selected table whose codes and names
// fill their fields to the last character, so any clipping in a grid shows at once.
class GridWidths : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array, not
    // a string literal.
    char tmpl[] = "/tmp/zqgrid-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    // Areas and settings left by earlier tests in the same process are cleared before the table is
    // opened.
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    kit::clear_keys();
    // The screens leave privates (TECLA) behind: they end with the test.
    frame_.emplace("GRIDWIDTHS");
    kit::set_program_folder((std::filesystem::path(ZQ_BINARY_DIR) / "program").string());
    const std::string file = dir_ + "/terceros.dbf";
    // The rows below fill these widths exactly: each code has 8 characters and the two long names
    // have 40, with wide letters such as W and M at the end, where a narrow column would cut them.
    dbf::Table::create(file, {{"CODIGO", 'C', 8}, {"NOMBRE", 'C', 40}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(file, "TERCEROS", opt);
    dbf::workareas().select(a.number());
    const std::pair<const char*, const char*> rows[] = {
        {"C0100000", "DISTRIBUIDORA MAYORISTA DE MATERIALES WW"},
        {"C0200000", "COMERCIALIZADORA INTERNACIONAL MWM S.A.S"},
        {"W0300000", "ALMACEN"},
    };
    for (const auto& [code, name] : rows) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(code));
      a.put(1, Value::str(name));
      a.commit();
      a.unlock_all();
    }
    // The screens open on the current record, so it is put back on the first row after the
    // appends.
    a.go_top();
  }
  void TearDown() override {
    dbf::workareas().close_all();
    kit::set_program_folder({});
    xb::settings() = xb::Settings();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    frame_.reset();
  }
  // A column description as EDITORVS reads it from B_M: heading, field name, two empty slots, then
  // the width in characters.
  static Value column(const char* heading, const char* field, int width) {
    return Value::array(std::vector<Value>{Value::str(heading), Value::str(field), Value(), Value(), Value::integer(width)});
  }
  std::string dir_;
  std::optional<xb::PrivateFrame> frame_;
};

// Each case names the window to wait for, the picture to save, the button that closes it and the
// call that opens the screen.
TEST_F(GridWidths, TableScreensShowWholeCodesAndNames) {
  struct Case {
    const char* window;
    const char* png;
    const char* leave;
    std::function<void()> open;
  } cases[] = {
      {"Edit_Tabl", "anchos_mibrowseg.png", "Salir", [] { ui::MIBROWSEG("Archivo: terceros.dbf"); }},
      {"EDITORVS", "anchos_editorvs.png", "Cancelar",
       [] {
         xb::declare_public("B_M", Value::array(std::vector<Value>{column("Código", "CODIGO", 8),
                                                                    column("Nombre", "NOMBRE", 40)}),
                            true);
         ui::EDITORVS();
       }},
      {"FoldFicha", "anchos_browficha.png", "Salir",
       [] {
         ui::RecordCard card;
         card.expressions = {"CODIGO", "NOMBRE"};
         // The titles are padded to the field widths (8 and 6 + 34 = 40) so the card's columns are
         // sized from them.
         card.titles = {"Código  ", "Nombre" + std::string(34, ' ')};
         card.title = "Terceros";
         ui::show_record_card(card);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    kit::ScriptedUser user;
    // check_layout makes the scripted user report any clipped cell, and both full strings must be
    // visible before the picture is saved and the window is left.
    user.on(c.window)
        .check_layout()
        .see("C0100000")
        .see("COMERCIALIZADORA INTERNACIONAL MWM S.A.S")
        .png(uitest::png_path(c.png))
        .press(c.leave);
    // The screen is opened from inside the main window, so its window is the one the scripted user
    // waits for.
    uitest::in_main_window(c.open);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

}  // namespace
