// Dialog templates: layout as data in the program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/dlg_template.h"
#include "kit/scripted_user.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/memvars.h"

namespace {

class TemplateTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(ZQ_BINARY_DIR) / "kit_templates";
    std::filesystem::create_directories(dir_);
    kit::set_program_folder(dir_.string());
  }
  void TearDown() override { kit::set_program_folder({}); }
  // Written in binary as UTF-8, so the file holds exactly the converted text with no newline
  // translation.
  void write(const std::string& name, const std::string& cp1252_text) {
    std::ofstream(dir_ / name, std::ios::binary) << xb::cp1252_to_utf8(cp1252_text);
  }
  std::filesystem::path dir_;
};

TEST_F(TemplateTest, TemplateGivesPlacesTextsAndUndeclaredControls) {
  // Each control line gives id, kind, x, y, width, height and an optional text; "page 300 2" up to
  // "end" puts the controls between them on the second page of folder 300.
  write("Empresa.dlg",
        "# Company selection\n"
        "dialog \"Selección de empresa\" 360 200\n"
        "font \"Ms Sans Serif\" 13\n"
        "100 group 8 8 344 120 \"Empresa\"\n"
        "101 say 20 30 100 16 \"Código:\"\n"
        "102 get 130 28 80 22\n"
        "103 say 20 60 320 16 \"Elija la empresa y el período\"\n"
        "300 folder 20 80 320 40 \"Uno|Dos\"\n"
        "page 300 2\n"
        "  301 say 8 8 100 16 \"En la página dos\"\n"
        "end\n"
        "1 button 180 160 80 26 \"&Aceptar\"\n"
        "2 button 270 160 80 26 \"&Cancelar\"\n");
  xb::PrivateFrame frame("TEST");
  xb::declare_private("MCODIGO", xb::Value::str("    "));
  kit::ScriptedUser user;
  user.on("EMPRESA")
      .see("Elija la empresa")
      .set(300, "Dos")  // the page's text shows once its tab is chosen
      .see("En la página dos")
      .set(102, "e01")
      .png((dir_ / "empresa.png").string())
      .press("Aceptar");  // undeclared button 1 ends with 1
  // Built from the template alone: the title and texts come from the file, only field 102 is
  // declared in code to bind it, and the undeclared buttons 1 and 2 exist anyway.
  kit::Dialog dlg("EMPRESA");
  EXPECT_EQ(dlg.title(), "Selección de empresa");
  dlg.get(102, kit::bind_var("MCODIGO")).picture("@!");
  EXPECT_EQ(dlg.item(103).text(), "Elija la empresa y el período");
  EXPECT_EQ(dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  // The "@!" picture upper-cased "e01", and the value keeps the variable's four-character width.
  EXPECT_EQ(xb::get_var("MCODIGO").s(), "E01 ");
}

TEST_F(TemplateTest, MalformedTemplateIsAnErrorNamingTheLine) {
  write("ROTO.dlg", "dialog \"Roto\" 100 100\n5 saltamontes 1 2 3 4\n");
  try {
    kit::Dialog dlg("ROTO");
    FAIL() << "a malformed template was accepted";
  } catch (const xb::XbError& e) {
    // The description names both the line, "línea 2" for the unknown kind, and the template.
    EXPECT_NE(e.error()->description.find("línea 2"), std::string::npos) << e.error()->description;
    EXPECT_NE(e.error()->description.find("ROTO"), std::string::npos);
  }
}

// Each text is refused on its first line: too few numbers, a non-numeric id, an open quote, page
// 0.
TEST(TemplateParse, RefusesBadLines) {
  const char* bad[] = {
      "dialog \"x\" 10\n",
      "1 say 1 2 3\n",
      "x say 1 2 3 4\n",
      "1 say 1 2 3 4 \"sin cerrar\n",
      "page 300 0\n",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(kit::parse_template(text, error).has_value()) << text;
    EXPECT_NE(error.find("línea 1"), std::string::npos) << error;
  }
}

}  // namespace
