// Window effects where windows cannot be animated (the offscreen platform
// of tests and scenarios): the window takes its final state at once, so
// nothing waits for an effect and pictures show the window whole.
#include <gtest/gtest.h>

#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/window_effects.h"

namespace {

TEST(WindowEffects, WithoutAnimationsTheWindowTakesItsFinalStateAtOnce) {
  ASSERT_FALSE(kit::window_effects_animated()) << "tests run on the offscreen platform";
  kit::Dialog dlg("EFECTOS", "Efectos");
  dlg.default_size(200, 100);
  EXPECT_FALSE(kit::animate_window(dlg, 400, kit::effect::kSlide | kit::effect::kTopToBottom))
      << "an effect does not show a dialog its owner has not shown";
  dlg.show();
  const kit::Rect whole = dlg.geometry();
  EXPECT_TRUE(kit::animate_window(dlg, 400, kit::effect::kSlide | kit::effect::kTopToBottom));
  EXPECT_EQ(dlg.geometry().h, whole.h) << "no slit left behind";
  EXPECT_TRUE(kit::animate_window(dlg, 600, kit::effect::kBlend | kit::effect::kHide));
  EXPECT_TRUE(dlg.is_open());
  dlg.end(0);
}

TEST(WindowEffects, TheMainWindowIsReachedOnlyWhileThereIsOne) {
  ASSERT_EQ(kit::main_frame(), nullptr);
  EXPECT_FALSE(kit::animate_main_window(1000, kit::effect::kBlend | kit::effect::kHide));
  kit::Frame frame("Contabilidad");
  EXPECT_TRUE(kit::animate_main_window(1000, kit::effect::kBlend | kit::effect::kHide));
}

}  // namespace
