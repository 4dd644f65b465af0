// Scenario files: expectations read from text, transcripts written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/scripted_user.h"
#include "xbase/codepage.h"
#include "xbase/memvars.h"

namespace {

// Reads the bytes unchanged in binary mode, so the UTF-8 transcript compares byte for byte with
// the converted literal.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Button 1 ends the dialog with 1 and Cancelar with 0, and activate returns that value; the "@!"
// picture upper-cases what is typed, which is why the transcript shows "PEÑA" for "peña".
int ask_name() {
  kit::Dialog dlg("NOMBRE", "Identificación");
  dlg.say(101, "Nombre:");
  dlg.get(102, kit::bind_var("MNOMBRE")).picture("@!");
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  return dlg.activate();
}

TEST(Scenario, FilePlaysAndWritesTheTranscript) {
  xb::PrivateFrame frame("TEST");
  xb::declare_private("MNOMBRE", xb::Value::str(std::string(10, ' ')));
  const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_scenario";
  std::filesystem::create_directories(dir);
  const std::string scenario = (dir / "nombre.scn").string();
  // The first window is matched by its name and the second by its title; Enter on the yes/no box
  // presses its default "Sí", as the transcript and the true result show.
  std::ofstream(scenario) << xb::cp1252_to_utf8("# A name, then a question\n"
                             "window NOMBRE\n"
                             "  set 102 \"peña\"\n"
                             "  press \"Aceptar\"\n"
                             "window title \"Confirme\"\n"
                             "  see \"¿Guardar?\"\n"
                             "  keys \"{Enter}\"\n");
  const std::string transcript = (dir / "nombre.txt").string();
  kit::ScriptedUser user;
  std::string error;
  ASSERT_TRUE(user.load_scenario(scenario, error)) << error;
  // Set before either dialog opens, so the transcript holds both windows, numbered 1 and 2 in the
  // order they opened.
  user.set_transcript(transcript);
  EXPECT_EQ(ask_name(), 1);
  EXPECT_TRUE(kit::msg_yes_no("¿Guardar?", "Confirme"));
  EXPECT_TRUE(user.done()) << user.report();
  // Files are UTF-8; the literals here are CP1252 like all program text.
  EXPECT_EQ(read_file(transcript), xb::cp1252_to_utf8(
            "window 1 \"NOMBRE\" title \"Identificación\"\n"
            "  text 101 say \"Nombre:\"\n"
            "  value 102 get \"PEÑA\"\n"
            "  pressed \"Aceptar\"\n"
            "  result 1\n"
            "window 2 \"MSGYESNO\" title \"Confirme\"\n"
            "  text 11 say \"¿Guardar?\"\n"
            "  pressed \"Sí\"\n"
            "  result 1\n"));
}

// No window opens, so the waiting window step stays unmet: done() is false and the one failure
// names the window expected.
TEST(Scenario, WindowThatNeverOpensIsReported) {
  kit::ScriptedUser user;
  std::string error;
  ASSERT_TRUE(user.load_scenario_text("window FACTURA\n  press \"Grabar\"\n", error)) << error;
  EXPECT_FALSE(user.done());
  ASSERT_EQ(user.failures().size(), 1u);
  EXPECT_EQ(user.failures()[0], "se esperaba la ventana \"FACTURA\", que no se abrió");
}

TEST(Scenario, MalformedLinesAreRefusedWithTheirNumber) {
  const char* cases[] = {
      "press \"Aceptar\"\n",             // a step before any window
      "window A\n  set x \"1\"\n",         // id not a number
      "window A\n  keys \"{NOEXISTE}\"\n", // unknown key name
      "window A\n  press \"Aceptar\n",    // open quote
      "window A\n  saltar 3\n",           // unknown step
  };
  // A fresh user for each text, so one refusal leaves nothing behind for the next; each error must
  // name its line with "línea".
  for (const char* text : cases) {
    kit::ScriptedUser user;
    std::string error;
    EXPECT_FALSE(user.load_scenario_text(text, error)) << text;
    EXPECT_NE(error.find("línea"), std::string::npos) << error;
  }
}

}  // namespace
