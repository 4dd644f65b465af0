// The main frame: menus, button bar, message bar and MDI children, driven by
// the scripted user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/layout_check.h"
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

TEST(Frame, AMenuItemKeepsItsShortcut) {
  kit::Frame frame("Prueba");
  kit::MenuItem item = frame.menu_bar().popup("&Archivo").item("&Guardar", [] {});
  EXPECT_EQ(item.shortcut(), "");
  item.set_shortcut("Ctrl+S");
  EXPECT_EQ(item.shortcut(), "Ctrl+S");
  item.set_shortcut("Alt+Shift+F12");
  EXPECT_EQ(item.shortcut(), "Alt+Shift+F12");
  item.set_shortcut("");
  EXPECT_EQ(item.shortcut(), "");
}

TEST(Frame, DisabledMenuItemIsAFailureOfTheStep) {
  kit::Frame frame("Contabilidad");
  frame.menu_bar().popup("&Archivo").item("&Cerrar período", [] {}).enable(false);
  kit::ScriptedUser user;
  user.on("MAIN").menu("Archivo/Cerrar período");
  kit::Timer stop(0, [&] {
    if (user.pending() == 0 && user.failures().size() == 1) frame.close();
  });
  stop.start();
  frame.run();
  ASSERT_EQ(user.failures().size(), 1u);
  EXPECT_NE(user.failures()[0].find("deshabilitada"), std::string::npos) << user.failures()[0];
}

// The start-up action (log in, choose the company) opens windows and keeps
// working after they close; the frame is the user's only when it returns,
// so the steps on the frame see what the start-up left.
TEST(Frame, StepsOnTheFrameWaitForItsStartUpToEnd) {
  kit::Frame frame("Contabilidad");
  frame.menu_bar().popup("&Archivo").item("&Salir", [&] { frame.close(); });
  bool started = false;
  frame.on_first_show([&] {
    kit::Dialog pick("EMPRESA", "Seleccione una empresa");
    pick.button(1, "&Aceptar", [&] { pick.end(1); });
    pick.activate();
    // Work after the picker that lets events through (files opened, a
    // progress box): a hundred turns of the event loop.
    int turns = 0;
    kit::Timer work(1, [&] { ++turns; });
    work.start();
    kit::wait_until([&] { return turns >= 100; });
    started = true;
  });
  bool started_when_used = false;
  kit::ScriptedUser user;
  user.on("EMPRESA").press("Aceptar");
  user.on("MAIN").call([&](kit::WindowView&) { started_when_used = started; }).menu("Archivo/Salir");
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(started_when_used);
}

// An option opened from the menu right after the start-up runs its dialog
// inside the menu step. The frame, offered to the user when it was shown,
// must not take the activation back from that dialog meanwhile: its focus
// events (a field's own handlers) would stop, and steps would act on a
// window that is not the active one.
TEST(Frame, ADialogOpenedFromTheMenuKeepsTheActivation) {
  kit::Frame frame("Contabilidad");
  int lost = 0;
  bool active_at_end = false;
  frame.menu_bar().popup("&Ventas").item("&Punto de venta", [&] {
    kit::Dialog ticket("TICKET", "Factura");
    ticket.say(1, "Código:");
    ticket.button(2, "&Terminar", [&] { ticket.end(2); });
    ticket.activate();
  });
  frame.menu_bar().popup("&Archivo").item("&Salir", [&] { frame.close(); });
  frame.on_first_show([&] {
    kit::Dialog pick("EMPRESA", "Seleccione una empresa");
    pick.button(1, "&Aceptar", [&] { pick.end(1); });
    pick.activate();
    int turns = 0;
    kit::Timer work(1, [&] { ++turns; });
    work.start();
    // "Preparing the company's data": a message shown while the start-up
    // works, gone as it ends.
    kit::Dialog message("MENSAJE", " ");
    message.say(1, "Preparando datos de la empresa seleccionada");
    message.show();
    kit::wait_until([&] { return turns >= 20; });
    message.end();
  });
  kit::ScriptedUser user;
  user.on("EMPRESA").press("Aceptar");
  user.on("MENSAJE");
  user.on("MAIN").menu("Ventas/Punto de venta").menu("Archivo/Salir");
  user.on("TICKET")
      .call([&](kit::WindowView&) {
        QWidget* dialog = QApplication::activeWindow();
        // Half a second of the cashier's work, the event loop turning.
        int turns = 0;
        kit::Timer work(5, [&] {
          ++turns;
          if (QApplication::activeWindow() != dialog) ++lost;
        });
        work.start();
        kit::wait_until([&] { return turns >= 100; });
        active_at_end = QApplication::activeWindow() == dialog;
      })
      .press("Terminar");
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(active_at_end);
}

// A terminal waiting on another's lock asks while some other window is the
// active one (the program is not in front): the question belongs to the
// program's window all the same and comes in front of it.
TEST(Frame, AQuestionAskedWhileAnotherWindowIsActiveComesInFrontOfTheProgram) {
  kit::Frame frame("Contabilidad");
  QWidget other;
  other.setWindowTitle(QStringLiteral("Otra aplicación"));
  QString owner;
  bool in_front = false;
  frame.on_first_show([&] {
    other.show();
    other.activateWindow();
    int checks = 0;  // bounded: a platform that never activates it fails below
    kit::wait_until([&] { return QApplication::activeWindow() == &other || ++checks > 100000; });
    kit::Dialog ask("ALERT", "Atención");
    ask.say(1, "No puede Obtener un Archivo Abierto en este Momento.");
    ask.button(2, " Cancelar ", [&] { ask.end(2); });
    ask.activate();
    frame.close();
  });
  kit::ScriptedUser user;
  user.on("ALERT")
      .call([&](kit::WindowView&) {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        if (d->parentWidget()) owner = d->parentWidget()->window()->windowTitle();
        in_front = QApplication::activeWindow() == d;
      })
      .press("Cancelar");
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(owner.toStdString(), "Contabilidad");
  EXPECT_TRUE(in_front);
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

namespace {

TEST(Frame, AChildDialogOutlivesItsFrame) {
  auto child = std::make_unique<kit::Dialog>("VISOR", "Informe diario");
  child->say(1, "Página 1");
  {
    kit::Frame frame("Contabilidad");
    frame.add_child(*child);
    EXPECT_TRUE(child->is_open());
    EXPECT_EQ(frame.child_titles(), std::vector<std::string>{"Informe diario"});
  }
  EXPECT_FALSE(child->is_open());
  EXPECT_EQ(child->item(1).text(), "Página 1");
  child.reset();
}

}  // namespace

namespace {

TEST(Frame, RendersWithBarTextMessagesAndAChild) {
  kit::Frame frame("Contabilidad y Gestión");
  kit::Menu bar = frame.menu_bar();
  bar.popup("&Archivo").item("&Salir", [&] { frame.close(); });
  bar.popup("&Períodos").item("&Cambio de período", [] {});
  frame.add_button("CALC2", "Calculadora", [] {});
  frame.add_button("CALEND2", "Calendario", [] {});
  frame.set_bar_text("Compañía de Ejemplo Ñandú S.A.\n[ Período 03 - Marzo 2026 ]", kit::rgb(0, 0, 118),
                     kit::rgb(245, 245, 245));
  frame.set_message("Seleccione su opción");
  frame.add_message_item("ADMINISTRADOR", 105);
  frame.set_menu_colors(kit::from_number(16448250), kit::rgb(0, 0, 0), kit::from_number(12775167),
                        kit::from_number(19328767), kit::rgb(0, 0, 0), kit::rgb(0, 0, 0));
  kit::Dialog child("VISOR", "Informe de saldos");
  child.say(1, "Cuenta 1105 Caja general ........ 1.234.567,00");
  frame.add_child(child);
  const kit::Rect calc = frame.button_rect(1);
  const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  kit::ScriptedUser user;
  user.on("MAIN").png((dir / "frame.png").string()).menu("Archivo/Salir");
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_GT(calc.w, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "frame.png"));
}

}  // namespace

namespace {

// What the frame's view reads is what a user sees: a text that fits is
// whole, one wider than the room left on the bar is cut as the screen cuts
// it, a greyed item reads as disabled, and a button's size is its own.
TEST(Frame, ItsViewReadsTheTextsAsShown) {
  // A two-pixel picture for the buttons (XPM is text).
  const std::string picture = (std::filesystem::temp_directory_path() / "zq_frame_button.xpm").string();
  std::ofstream(picture) << "/* XPM */\nstatic const char* b[] = {\"2 2 1 1\", \"a c #000080\", \"aa\", \"aa\"};\n";
  kit::Frame frame("Contabilidad");
  for (int i = 0; i < 9; ++i) frame.add_button(picture, "Botón " + std::to_string(i + 1), [] {}, 51, 60);
  const int caps = frame.add_message_item("Mayús", 48);
  frame.enable_message_item(caps, false);
  const int user_item = frame.add_message_item("ABCDEFGH.001", 105);
  std::string ampersand;
  struct Case {
    std::string bar;
    bool whole;
  } cases[] = {
      {"EMPRESA DE PRUEBA\n[ Enero 2026 [01] ]", true},
      {std::string(200, 'W') + "\n[ Enero 2026 [01] ]", false},
  };
  std::vector<kit::ControlView> seen[2];
  std::vector<std::string> faults[2];
  kit::Rect button;
  kit::ScriptedUser user;
  user.on("MAIN").call([&](kit::WindowView& view) {
    button = frame.button_rect(1);
    for (int i = 0; i < 2; ++i) {
      frame.set_bar_text(cases[i].bar, kit::rgb(0, 0, 118), kit::rgb(245, 245, 245));
      kit::process_events();
      seen[i] = view.controls();
      faults[i] = kit::layout_faults(view);
    }
    // An item's "&" is text, not an accelerator mark.
    frame.set_message_item(user_item, "PEÑA & CÍA");
    ampersand = view.controls()[2].text;
    frame.close();
  });
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(ampersand, "PEÑA & CÍA");
  EXPECT_EQ(button.w, 51);
  EXPECT_EQ(button.h, 60);
  for (int i = 0; i < 2; ++i) {
    ASSERT_GE(seen[i].size(), 3u);
    EXPECT_EQ(seen[i][1].text, "Mayús");
    EXPECT_FALSE(seen[i][1].enabled);
    EXPECT_EQ(seen[i][2].text, "ABCDEFGH.001");
    // A bar text too wide for the room left is not there whole: cut, or
    // moved out of sight with the bar's overflow.
    const bool whole = seen[i].size() == 4 && seen[i][3].text == cases[i].bar;
    EXPECT_EQ(whole, cases[i].whole) << (seen[i].size() == 4 ? seen[i][3].text : std::string("(not shown)"));
    // The layout checker sees the bars' texts too.
    EXPECT_EQ(faults[i].empty(), cases[i].whole) << ::testing::PrintToString(faults[i]);
  }
}

// The scripted user's close asks the frame's own closing question, as the
// close box would: "No" keeps the frame open and the steps go on.
TEST(Frame, CloseStepAsksTheFramesQuestion) {
  kit::Frame frame("Contabilidad");
  frame.set_message("Seleccione su opción");
  int asked = 0;
  frame.on_close([&] {
    ++asked;
    return kit::msg_yes_no("¿Desea terminar su sesión?");
  });
  kit::ScriptedUser user;
  user.on("MAIN").close().see("Seleccione su opción").close();
  user.on("MSGYESNO").press("No");
  user.on("MSGYESNO").press("Sí");
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(frame.is_open());
}

}  // namespace
