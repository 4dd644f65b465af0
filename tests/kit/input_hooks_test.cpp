// The process-wide input settings: the focused edit's background, taken on
// entering a get and given back on leaving it, and the wheel handler that
// sees a turn before the control under the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWheelEvent>

#include "kit/dialog.h"
#include "kit/input_hooks.h"
#include "kit/scripted_user.h"
#include "xbase/memvars.h"

namespace {

// A null widget gives an invalid QColor, so the comparisons below fail instead of crashing.
QColor base_of(QWidget* w) { return w ? w->palette().color(QPalette::Base) : QColor(); }

TEST(InputHooks, TheFocusedEditTakesTheColourAndGivesItBack) {
  const kit::Color focus = kit::from_number(16770790);
  // The colour is set process-wide before the dialog is built, so every get in it uses it on
  // focus.
  kit::set_focused_edit_color(focus);
  xb::declare_public("MUNO", xb::Value::str("uno  "), true);
  xb::declare_public("MDOS", xb::Value::str("dos  "), true);
  kit::Dialog dlg("FOCO", "Foco");
  dlg.get(1, kit::bind_var("MUNO"));
  dlg.get(2, kit::bind_var("MDOS"));
  dlg.button(3, "&Aceptar", [&] { dlg.end(1); });
  QColor first_in, first_after, second_in;
  QWidget* first = nullptr;
  kit::ScriptedUser user;
  // The steps run inside activate() in order; the first call captures the edit while it still has
  // focus.
  user.on("FOCO")
      .focus(1)
      .call([&](kit::WindowView&) {
        first = QApplication::focusWidget();
        first_in = base_of(first);
      })
      .focus(2)
      .call([&](kit::WindowView&) {
        // Focus has moved to get 2, so the first edit is read again to see whether it gave its
        // colour back.
        first_after = base_of(first);
        second_in = base_of(QApplication::focusWidget());
      })
      .press("Aceptar");
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  // The colour checks mean something only if the focused widget really was the line edit.
  ASSERT_NE(qobject_cast<QLineEdit*>(first), nullptr);
  EXPECT_EQ(first_in, QColor(focus.r, focus.g, focus.b));
  EXPECT_EQ(second_in, QColor(focus.r, focus.g, focus.b));
  EXPECT_NE(first_after, first_in) << "the field left keeps the focus colour";
}

TEST(InputHooks, AWheelTurnReachesTheHandlerFirst) {
  std::vector<int> seen;
  bool handled = true;
  // Records what the handler was given; handled stays true, so the handler claims the turn.
  kit::set_wheel_handler([&](int keys, int delta, int, int) {
    seen = {keys, delta};
    return handled;
  });
  xb::declare_public("MUNO", xb::Value::str("uno  "), true);
  kit::Dialog dlg("RUEDA", "Rueda");
  dlg.get(1, kit::bind_var("MUNO"));
  dlg.button(2, "&Aceptar", [&] { dlg.end(1); });
  kit::ScriptedUser user;
  user.on("RUEDA")
      .focus(1)
      .call([&](kit::WindowView&) {
        QWidget* w = QApplication::focusWidget();
        // One notch towards the user (angle delta -120) with Ctrl held; the handler must report
        // them as keys 8 and delta -120.
        QWheelEvent turn(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false, Qt::MouseEventSynthesizedByApplication);
        // Delivered as the window system would deliver it.
        turn.setAccepted(false);
        QGuiApplication::sendEvent(w, &turn);
      })
      .press("Aceptar");
  dlg.activate();
  // Clears the process-wide handler so later tests get no wheel hook; has_wheel_handler below
  // confirms an empty function removes it.
  kit::set_wheel_handler({});
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(seen, (std::vector<int>{8, -120}));
  EXPECT_FALSE(kit::has_wheel_handler());
}

}  // namespace
