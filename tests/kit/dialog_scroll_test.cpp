// A dialog's scroll bars and wheel report what the user did; the owner
// sets the positions and moves the controls; layout checks see the
// controls unscrolled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "kit/dialog.h"
#include "kit/layout_check.h"
#include "kit/scripted_user.h"

namespace {

using Act = kit::Dialog::ScrollAct;

// Returns the first scroll bar of the given orientation on the active modal window, which is the
// dialog while activate runs; nullptr when no modal window is up or it has no such bar.
QScrollBar* bar(Qt::Orientation o) {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) return nullptr;
  for (QScrollBar* b : w->findChildren<QScrollBar*>())
    if (b->orientation() == o) return b;
  return nullptr;
}

TEST(DialogScroll, BarActsAndTheWheelReachTheOwnerWhoMovesTheControls) {
  kit::Dialog dlg("DESPLAZA", "Desplaza");
  // The label sits at y 400 in a dialog 150 high, below the visible area, so the layout check
  // later must find it reachable by scrolling.
  dlg.say(10, "Abajo del todo").move(10, 400, 120, 20);
  dlg.button(1, "&Salir", [&] { dlg.end(1); }).move(10, 10, 80, 28);
  dlg.set_size(200, 150);
  std::vector<std::pair<bool, Act>> heard;
  int track = 0;
  // The callback only reports: Track records the thumb position, and PageDown makes the owner set
  // the position to 11 and shift the client by -300, which moves the label from 400 to 400 - 300 =
  // 100.
  dlg.scroll_bars([&](bool vertical, Act act, int at) {
    heard.emplace_back(vertical, act);
    if (act == Act::Track) track = at;
    if (vertical && act == Act::PageDown) {
      dlg.set_scroll_pos(true, 11);
      dlg.scroll_client(0, -300);
    }
  });
  dlg.set_scroll_range(true, 1, 40);
  dlg.set_scroll_range(false, 1, 70);
  int value_after_page = 0;
  std::vector<std::string> faults;
  kit::ScriptedUser user;
  user.on("DESPLAZA")
      .call([&](kit::WindowView&) {
        ASSERT_NE(bar(Qt::Vertical), nullptr);
        ASSERT_NE(bar(Qt::Horizontal), nullptr);
        bar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // Read right after the page step, so it shows the owner's set_scroll_pos(11) rather than
        // where the bar's own page step would have left it.
        value_after_page = bar(Qt::Vertical)->value();
        bar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderSingleStepSub);
        bar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        bar(Qt::Vertical)->setSliderPosition(25);  // a drag of the thumb
        // A wheel delta of -120 on the y axis arrives as a vertical LineDown, the fifth entry of
        // the expected list.
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(QApplication::activeModalWidget(), &wheel);
      })
      .see("Abajo del todo")
      .call([&](kit::WindowView& v) { faults = kit::layout_faults(v); })
      .press("Salir");
  dlg.activate();
  ASSERT_TRUE(user.done()) << user.report();
  const std::vector<std::pair<bool, Act>> expected = {
      {true, Act::PageDown}, {true, Act::LineUp}, {false, Act::LineDown}, {true, Act::Track}, {true, Act::LineDown}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(value_after_page, 11);  // the owner's position stands
  EXPECT_EQ(track, 25);
  EXPECT_EQ(dlg.item(10).geometry().y, 100);
  EXPECT_EQ(dlg.scroll_offset().y, -300);
  EXPECT_TRUE(faults.empty()) << faults.front();  // the label below the window is reachable, not outside
}

}  // namespace
