// A click on a dialog's own surface or on one of its texts runs the
// dialog's click action (a pop-up put away by a click on it); a click the
// dialog's buttons take does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "kit/dialog.h"

namespace {

QWidget* window_titled(const char* title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QLatin1String(title)) return w;
  return nullptr;
}

void click(QWidget* target, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

TEST(DialogClick, TheSurfaceAndItsTextsRunTheClickActionButtonsKeepTheirs) {
  kit::Dialog dlg("CLIC", "Clic");
  dlg.default_size(300, 140);
  dlg.say(10, "Un texto").place(10, 10, 120, 20);
  int clicks = 0, pressed = 0;
  dlg.button(1, "&Botón", [&] { ++pressed; }).place(10, 80, 100, 30);
  dlg.on_click([&] { ++clicks; });
  dlg.show();
  QWidget* w = window_titled("Clic");
  ASSERT_NE(w, nullptr);
  click(w, QPoint(250, 50));
  EXPECT_EQ(clicks, 1) << "the dialog's own surface";
  QWidget* text = w->childAt(QPoint(20, 15));
  ASSERT_NE(text, nullptr);
  click(text, QPoint(5, 5));
  EXPECT_EQ(clicks, 2) << "a text passes the click on";
  QWidget* button = w->childAt(QPoint(20, 90));
  ASSERT_NE(button, nullptr);
  click(button, QPoint(5, 5));
  EXPECT_EQ(clicks, 2) << "a button keeps its click";
  dlg.end(0);
}

}  // namespace
