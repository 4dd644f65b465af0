// The layout checker on small dialogs, each showing one fault, and the
// scripted user's check-layout step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/layout_check.h"
#include "kit/scripted_user.h"
#include "xbase/codepage.h"

namespace {

class LayoutCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(ZQ_BINARY_DIR) / "kit_layout_check";
    std::filesystem::create_directories(dir_);
    kit::set_program_folder(dir_.string());
  }
  void TearDown() override { kit::set_program_folder({}); }
  void write(const std::string& name, const std::string& cp1252_text) {
    std::ofstream(dir_ / (name + ".dlg"), std::ios::binary) << xb::cp1252_to_utf8(cp1252_text);
  }
  std::filesystem::path dir_;
};

std::string joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& f : faults) out += xb::cp1252_to_utf8(f) + "\n";
  return out;
}

// A dialog 260x110 whose lines below the header are the case's controls.
const char* const kHeader = "dialog \"Prueba\" 260 110\nfont \"Ms Sans Serif\" 13\n";
const char* const kButtons =
    "1 button 80 76 80 26 \"&Aceptar\"\n"
    "2 button 170 76 80 26 \"&Cancelar\"\n";

struct FaultCase {
  const char* name;
  std::string controls;
  std::vector<const char*> expected;  // substrings of the one fault; none: clean
};

TEST_F(LayoutCheckTest, EachSmallDialogShowsItsOneFault) {
  const std::vector<FaultCase> cases = {
      {"LIMPIO",
       std::string("101 say 10 10 70 16 \"Código:\"\n102 get 90 8 100 22\n") + kButtons, {}},
      {"FUERA",
       std::string("101 say 10 10 70 16 \"Código:\"\n102 get 90 8 200 22\n") + kButtons,
       {"102 (get)", "fuera de la ventana"}},
      {"ENCIMA",
       std::string("101 say 10 10 120 16 \"Código:\"\n102 get 90 8 100 22\n") + kButtons,
       {"101 (say \"Código:\")", "102 (get)", "se superponen"}},
      {"CORTADO",
       std::string("101 say 10 10 40 16 \"Código del cliente:\"\n102 get 90 8 100 22\n") + kButtons,
       {"101 (say \"Código del cliente:\")", "no cabe"}},
      {"BOTONCORTO",
       "101 say 10 10 70 16 \"Código:\"\n102 get 90 8 100 22\n"
       "1 button 80 76 80 26 \"&Aceptar\"\n2 button 170 76 30 26 \"&Cancelar\"\n",
       {"2 (button \"&Cancelar\")", "no cabe"}},
      {"CASILLA",
       std::string("101 check 10 10 40 20 \"Incluir anulados\"\n") + kButtons,
       {"101 (check \"Incluir anulados\")", "no cabe"}},
      {"RADIO",
       std::string("101 radio 10 8 200 20 \"Débito|Crédito|Ambos\"\n") + kButtons,
       {"101 (radio", "no cabe"}},
      {"COLUMNA",
       std::string("101 grid 10 8 240 60 \"Código|Nombre de la empresa\"\n") + kButtons,
       {"\"Nombre de la empresa\"", "columna 2", "101 (grid"}},
      {"TECLA",
       "101 say 10 10 70 16 \"Código:\"\n102 get 90 8 100 22\n"
       "1 button 80 76 80 26 \"&Crear\"\n2 button 170 76 80 26 \"&Cancelar\"\n",
       {"Alt+C", "1 (button \"&Crear\")", "2 (button \"&Cancelar\")"}},
      {"ENIE",
       "101 say 10 10 70 16 \"Código:\"\n"
       "1 button 80 76 80 26 \"&ñandú\"\n2 button 170 76 80 26 \"&Ñame\"\n",
       {"Alt+Ñ", "1 (button \"&ñandú\")", "2 (button \"&Ñame\")"}},
      // A label's letter moves the focus to the next control, so it counts.
      {"ETIQUETA",
       std::string("101 say 10 10 70 16 \"&Código:\"\n102 get 90 8 100 22\n") +
           "1 button 80 76 80 26 \"&Aceptar\"\n2 button 170 76 80 26 \"&Cancelar\"\n",
       {"Alt+C", "101 (say \"&Código:\")", "2 (button \"&Cancelar\")"}},
      // A say whose text wraps into the lines it has room for fits.
      {"DOSLINEAS", std::string("101 say 10 10 80 34 \"Código del cliente:\"\n") + kButtons, {}},
      // A group box holding controls is no overlap; "&&" is no accelerator.
      {"GRUPO",
       "100 group 4 2 252 64 \"Datos\"\n101 say 10 24 70 16 \"Código:\"\n102 get 90 22 100 22\n"
       "1 button 80 76 80 26 \"&Aceptar\"\n2 button 170 76 80 26 \"Ca&&ncelar\"\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, std::string(kHeader) + c.controls);
    kit::Dialog dlg(c.name);
    const auto faults = kit::layout_faults(dlg);
    const std::string text = joined(faults);
    if (c.expected.empty()) {
      EXPECT_TRUE(faults.empty()) << text;
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << text;
    for (const char* want : c.expected)
      EXPECT_NE(text.find(xb::cp1252_to_utf8(want)), std::string::npos) << "falta: " << want << "\n" << text;
  }
}

// Folder pages: controls of different pages never meet; a page's control
// meets the window's own ones (the buttons answer on every page).
TEST_F(LayoutCheckTest, FolderPagesAreCheckedEachWithTheWindowsOwnControls) {
  const std::string folder =
      "dialog \"Carpeta\" 300 200\nfont \"Ms Sans Serif\" 13\n"
      "300 folder 8 8 284 150 \"&General|&Otros\"\n"
      "page 300 1\n"
      "  301 check 8 8 160 20 \"Ac&tiva\"\n"
      "  302 say 8 40 150 16 \"Primera página\"\n"
      "end\n"
      "page 300 2\n"
      "  311 check 8 8 160 20 \"Ac&tiva también\"\n"  // Alt+T again, another page
      "  312 say 8 40 150 16 \"Segunda página\"\n"    // same place, another page
      "%s"
      "end\n"
      "1 button 110 166 80 26 \"&Aceptar\"\n"
      "2 button 200 166 80 26 \"&Cancelar\"\n";
  struct Case {
    const char* name;
    const char* page_two_extra;
    std::vector<const char*> expected;
  };
  const std::vector<Case> cases = {
      {"CARPETA", "", {}},
      {"CARPETAGUIA", "  313 check 8 64 120 20 \"&Guía\"\n", {"Alt+G", "300 (folder", "313 (check"}},
      {"CARPETAFUERA", "  313 say 200 64 150 16 \"Más allá\"\n", {"313 (say", "fuera de su página"}},
      {"CARPETAENCIMA", "  313 say 8 44 150 16 \"Encima\"\n", {"312 (say", "313 (say", "se superponen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char text[2048];
    std::snprintf(text, sizeof text, folder.c_str(), c.page_two_extra);
    write(c.name, text);
    kit::Dialog dlg(c.name);
    const auto faults = kit::layout_faults(dlg);
    const std::string all = joined(faults);
    ASSERT_EQ(faults.size(), c.expected.empty() ? 0u : 1u) << all;
    for (const char* want : c.expected)
      EXPECT_NE(all.find(xb::cp1252_to_utf8(want)), std::string::npos) << "falta: " << want << "\n" << all;
  }
}

TEST_F(LayoutCheckTest, HiddenControlsAreNotChecked) {
  write("OCULTO", std::string(kHeader) +
                      "101 say 10 10 70 16 \"Código:\"\n102 get 90 8 100 22\n"
                      "103 button 10 8 200 60 \"&Cancelar todo\"\n" + kButtons);
  kit::Dialog dlg("OCULTO");
  EXPECT_FALSE(kit::layout_faults(dlg).empty());  // shown, it overlaps and repeats Alt+C
  dlg.item(103).hide();
  EXPECT_TRUE(kit::layout_faults(dlg).empty()) << joined(kit::layout_faults(dlg));
}

// The window's own faults: a title its bar would cut, and a message box
// whose text must be scrolled (a scrolling text box elsewhere, a log
// viewer's, is what that box is for).
TEST_F(LayoutCheckTest, ACutTitleAndAScrollingMessageBoxAreFlagged) {
  kit::ControlLayout memo;
  memo.id = 11;
  memo.kind = "memo";
  memo.rect = {10, 10, 200, 40};
  memo.container = {260, 110};
  memo.scrolls = true;
  const struct {
    const char* name;
    kit::WindowLayout window;
    std::vector<const char*> expected;  // substrings of the one fault; none: clean
  } cases[] = {
      {"título entero", {"Terminar Asiento", 400, 300, false}, {}},
      {"título cortado", {"Terminar Asiento", 120, 300, false}, {"\"Terminar Asiento\"", "no cabe", "300", "120"}},
      {"mensaje desplazable", {"Atención", 400, 200, true}, {"11 (memo)", "desplazarlo"}},
      {"texto desplazable fuera de un mensaje", {"Registro", 400, 200, false}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto faults = kit::layout_faults({memo}, c.window);
    const std::string text = joined(faults);
    if (c.expected.empty()) {
      EXPECT_TRUE(faults.empty()) << text;
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << text;
    for (const char* want : c.expected)
      EXPECT_NE(text.find(xb::cp1252_to_utf8(want)), std::string::npos) << "falta: " << want << "\n" << text;
  }
}

// A dialog narrower than its title grows to show it whole, keeping its
// controls where they were; a message box's text box too small for its
// text is caught on the open window.
TEST_F(LayoutCheckTest, DialogsGrowToTheirTitleAndAScrollingMessageFailsTheStep) {
  write("ANGOSTO", "dialog \"Terminar el procesamiento del asiento contable\" 160 110\n"
                   "font \"Ms Sans Serif\" 13\n101 say 10 10 70 16 \"Código:\"\n");
  kit::Dialog narrow("ANGOSTO");
  EXPECT_TRUE(kit::layout_faults(narrow).empty()) << joined(kit::layout_faults(narrow));
  EXPECT_GE(narrow.geometry().w, kit::title_bar_need("Terminar el procesamiento del asiento contable"));
  EXPECT_EQ(narrow.item(101).geometry().x, 10);

  kit::ScriptedUser user;
  user.on("MSGBOX").check_layout().press("Aceptar");
  kit::Dialog box("MSGBOX", "Atención");
  box.set_message_box();
  xb::Value text = xb::Value::str("Primera línea\nSegunda línea\nTercera línea\nCuarta línea\nQuinta línea");
  box.memo(11, kit::bind_value(text)).read_only().move(10, 10, 200, 30);
  box.button(1, "&Aceptar", [&] { box.end(1); }).move(60, 60, 90, 26);
  box.set_size(260, 100);
  box.activate();
  EXPECT_FALSE(user.done());
  EXPECT_NE(user.report().find("desplazarlo"), std::string::npos) << user.report();
}

// The scripted user's step, from C++ and from a scenario file: a clean
// window passes, a faulty one fails the run naming the fault.
TEST_F(LayoutCheckTest, CheckLayoutStepReportsTheFaults) {
  write("BIEN", std::string(kHeader) + "101 say 10 10 70 16 \"Código:\"\n" + kButtons);
  write("MAL", std::string(kHeader) + "101 say 10 10 70 16 \"Código:\"\n"
                                      "1 button 80 76 80 26 \"&Crear\"\n2 button 170 76 80 26 \"&Cancelar\"\n");
  {
    kit::ScriptedUser user;
    std::string error;
    ASSERT_TRUE(user.load_scenario_text("window BIEN\n  check-layout\n  press Aceptar\n", error)) << error;
    kit::Dialog dlg("BIEN");
    EXPECT_EQ(dlg.activate(), 1);
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    kit::ScriptedUser user;
    user.on("MAL").check_layout().press("Crear");
    kit::Dialog dlg("MAL");
    EXPECT_EQ(dlg.activate(), 0);  // a failed step closes the window
    EXPECT_FALSE(user.done());
    const std::string report = user.report();
    EXPECT_NE(report.find("check-layout"), std::string::npos) << report;
    EXPECT_NE(report.find("Alt+C"), std::string::npos) << report;
  }
}

}  // namespace
