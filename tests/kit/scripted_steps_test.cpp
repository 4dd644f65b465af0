// The scripted user's close and see steps, and the focus after a refused
// value, on small dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "kit/clock.h"
#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/timer.h"
#include "kit/msgbox.h"
#include "kit/scripted_user.h"
#include "xbase/codepage.h"
#include "xbase/memvars.h"

namespace {

// close() goes through the dialog's own valid clause, as Esc would: a
// refusal keeps the dialog open and the following steps act on it.
TEST(ScriptedSteps, CloseRunsTheDialogsValidClause) {
  struct Case {
    const char* name;
    bool refuse_first;      // the clause refuses the first time it is asked
    bool press_after;       // a step after close presses Aceptar
    int result;
    bool done;
    const char* failure;    // part of the report when not done
  };
  const Case cases[] = {
      {"acepta", false, false, 0, true, ""},
      {"rehúsa y sigue", true, true, 1, true, ""},
      {"rehúsa y queda abierta", true, false, 0, false, "siguió abierta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::ScriptedUser user;
    auto& steps = user.on("ELEGIR").close();
    if (c.press_after) steps.see("Elija una opción").press("Aceptar");
    kit::Dialog dlg("ELEGIR", "Opciones");
    dlg.say(101, "Elija una opción");
    dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
    int asked = 0;
    dlg.valid([&] { return !(c.refuse_first && ++asked == 1); });
    EXPECT_EQ(dlg.activate(), c.result);
    EXPECT_EQ(user.done(), c.done) << user.report();
    EXPECT_NE(user.report().find(xb::cp1252_to_utf8(c.failure)), std::string::npos) << user.report();
  }
}

TEST(ScriptedSteps, CloseLeavesAWindowTheUserCannotCloseOpen) {
  kit::ScriptedUser user;
  user.on("PROCESO").close().press("Terminar");
  kit::Dialog dlg("PROCESO", "Procesando");
  dlg.set_closable(false);
  dlg.button(1, "&Terminar", [&] { dlg.end(7); });
  EXPECT_EQ(dlg.activate(), 7);
  EXPECT_TRUE(user.done()) << user.report();
}

// see() matches only what a user can see: not a hidden label, not the
// controls of a folder page that is not shown.
TEST(ScriptedSteps, SeeIgnoresHiddenText) {
  struct Case {
    const char* name;
    std::string text;
    bool show_page_two;
    bool seen;
  };
  const Case cases[] = {
      {"rótulo visible", "Rótulo visible", false, true},
      {"rótulo oculto", "Rótulo oculto", false, false},
      {"página no mostrada", "En la segunda página", false, false},
      {"página mostrada", "En la segunda página", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::ScriptedUser user;
    auto& steps = user.on("VER");
    if (c.show_page_two) steps.set(300, "2");
    steps.see(c.text).press("Aceptar");
    kit::Dialog dlg("VER", "Ver");
    dlg.say(101, "Rótulo visible");
    dlg.say(102, "Rótulo oculto").hide();
    kit::Folder folder = dlg.folder(300, {"Uno", "Dos"});
    folder.page(2).say(301, "En la segunda página");
    dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
    dlg.activate();
    EXPECT_EQ(user.done(), c.seen) << user.report();
    if (!c.seen) {
      EXPECT_NE(user.report().find("no se ve el texto"), std::string::npos) << user.report();
    }
  }
}

// After a valid clause refuses a value and tells why in a message box, the
// focus is back in the field to correct, whichever way the user left it.
TEST(ScriptedSteps, FocusReturnsToTheRefusedFieldAfterItsMessage) {
  const char* const ways[] = {"{Tab}", "{Enter}", "{Down}", "press"};
  for (const std::string way : ways) {
    SCOPED_TRACE(way);
    xb::PrivateFrame frame("TEST");
    xb::declare_private("MCODIGO", xb::Value::str("    "));
    xb::declare_private("MNOMBRE", xb::Value::str("          "));
    kit::ScriptedUser user;
    auto& steps = user.on("CODIGO").set(102, "X");
    if (way == "press") steps.press("Aceptar");
    else steps.keys(way);
    steps.expect_focus(102).set(102, "ABCD").keys("{Tab}").expect_focus(104).press("Aceptar");
    user.on("MSGSTOP").see("El código debe tener cuatro caracteres").keys("{Enter}");
    kit::Dialog dlg("CODIGO", "Código");
    dlg.say(101, "Código:");
    int refused = 0;
    dlg.get(102, kit::bind_var("MCODIGO")).valid([&] {
      if (xb::get_var("MCODIGO").s().find(' ') != std::string::npos) {
        ++refused;
        kit::msg_stop("El código debe tener cuatro caracteres");
        return false;
      }
      return true;
    });
    dlg.say(103, "Nombre:");
    dlg.get(104, kit::bind_var("MNOMBRE"));
    dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
    EXPECT_EQ(dlg.activate(), 1);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(xb::get_var("MCODIGO").s(), "ABCD");
  }
}

// clock() moves the program's clock between two steps, from the parsed
// scenario text as from code, and gives it back when the run ends.
TEST(ScriptedSteps, ClockMovesTheProgramsTime) {
  std::optional<kit::Clock::time_point> pressed;
  const kit::Clock::time_point start = kit::clock_now();
  {
    kit::ScriptedUser user;
    std::string error;
    ASSERT_TRUE(user.load_scenario_text("window RELOJ\n  clock 60\n  clock 125\n  press \"Medir\"\n", error)) << error;
    kit::Dialog dlg("RELOJ", "Reloj");
    dlg.button(1, "&Medir", [&] {
      pressed = kit::clock_now();
      dlg.end(1);
    });
    EXPECT_EQ(dlg.activate(), 1);
    EXPECT_TRUE(user.done()) << user.report();
  }
  ASSERT_TRUE(pressed);
  EXPECT_GE(*pressed - start, std::chrono::seconds(185));
  EXPECT_LT(kit::clock_now() - start, std::chrono::seconds(185)) << "the real clock is back";
}

// see-status waits for the message bar: a text a timer writes a moment
// after the window opened is seen, and the steps after it go on.
TEST(ScriptedSteps, SeeStatusWaitsForTheMessageBar) {
  kit::Frame frame("Contabilidad");
  frame.set_message("Seleccione su opción");
  kit::ScriptedUser user;
  std::string error;
  ASSERT_TRUE(user.load_scenario_text("window RELOJ\n  see-status \"inactivo por:  61\"\n  press \"Medir\"\n", error))
      << error;
  kit::Dialog dlg("RELOJ", "Reloj");
  dlg.button(1, "&Medir", [&] { dlg.end(1); });
  int ticks = 0;
  kit::Timer timer(10, [&] {
    if (++ticks == 5) frame.set_message("Inactivo por:  61  Segundos");
  });
  timer.start();
  EXPECT_EQ(dlg.activate(), 1);
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
