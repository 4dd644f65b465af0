// The main frame: menus, button bar, message bar and MDI children, driven by
// the scripted user.
#include <gtest/gtest.h>

#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/msgbox.h"
#include "kit/scripted_user.h"
#include "kit/timer.h"

namespace {

TEST(Frame, MenusButtonsAndChildrenAnswerTheScriptedUser) {
  kit::Frame frame("Contabilidad");
  std::vector<std::unique_ptr<kit::Dialog>> children;
  int calculator = 0;
  std::vector<std::string> titles;
  kit::Menu bar = frame.menu_bar();
  kit::Menu file = bar.popup("&Archivo");
  file.item("&Visor", [&] {
    auto d = std::make_unique<kit::Dialog>("VISOR", "Informe " + std::to_string(children.size() + 1));
    d->say(1, "Página 1");
    frame.add_child(*d);
    children.push_back(std::move(d));
  }, "Abre un informe");
  kit::MenuItem locked = file.item("&Cerrar período", [] {});
  locked.enable(false);
  file.separator();
  file.item("&Salir", [&] {
    frame.tile();
    titles = frame.child_titles();
    if (kit::msg_yes_no("¿Desea terminar su sesión?")) frame.close();
  });
  frame.add_button("CALC2", "Calculadora", [&] { ++calculator; });
  frame.set_message("Seleccione su opción");
  bool first_shown = false;
  frame.on_first_show([&] { first_shown = true; });

  kit::ScriptedUser user;
  user.on("MAIN")
      .menu("Archivo/Visor")
      .menu("Archivo/Visor")
      .press("Calculadora")
      .see("Seleccione su opción")
      .menu("Archivo/Salir");
  user.on("MSGYESNO").press("Sí");
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(first_shown);
  EXPECT_EQ(calculator, 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"Informe 1", "Informe 2"}));
  for (const auto& d : children) EXPECT_FALSE(d->is_open());
}

TEST(Frame, DisabledMenuItemIsAFailureOfTheStep) {
  kit::Frame frame("Contabilidad");
  frame.menu_bar().popup("&Archivo").item("&Cerrar período", [] {}).enable(false);
  kit::ScriptedUser user;
  user.on("MAIN").menu("Archivo/Cerrar período");
  kit::Timer stop(0, [&] {
    if (user.failures().size() == 1) frame.close();
  });
  stop.start();
  frame.run();
  ASSERT_EQ(user.failures().size(), 1u);
  EXPECT_NE(user.failures()[0].find("deshabilitada"), std::string::npos) << user.failures()[0];
}

TEST(Frame, WaitWhileOpenKeepsEventsFlowing) {
  kit::Dialog box("ESPERA", "Por favor espere");
  kit::Meter m = box.meter(1, 5);
  box.show();
  int ticks = 0;
  kit::Timer t(1, [&] {
    m.set(++ticks);
    if (ticks == 5) box.end(0);
  });
  t.start();
  kit::wait_while_open(box);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(m.percent(), 100);
}

}  // namespace
