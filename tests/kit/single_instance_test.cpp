// One process per key, messages from later ones, and bringing a window of
// this process to the front by its title.
#include "kit/single_instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "kit/desktop.h"
#include "kit/dialog.h"
#include "kit/timer.h"

namespace {

std::string fresh_key() {
  std::random_device rd;
  return "/tmp/zq-single-instance-test/" + std::to_string(rd()) + std::to_string(rd());
}

TEST(SingleInstance, TheFirstHoldsTheKeyAndHearsTheLaterOnes) {
  const std::string key = fresh_key();
  kit::SingleInstance first(key);
  ASSERT_TRUE(first.primary());
  std::vector<std::string> heard;
  first.on_message([&](const std::string& m) { heard.push_back(m); });
  {
    // A second claim of the same key (another open of the lock, as another
    // process would make) finds it held, and its message reaches the first.
    kit::SingleInstance second(key);
    EXPECT_FALSE(second.primary());
    EXPECT_TRUE(second.send("SHOWAPPLICATION"));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    kit::Timer tick(20, [] {});  // wakes the loop to look at the clock
    tick.start();
    kit::wait_until([&] { return !heard.empty() || std::chrono::steady_clock::now() > give_up; });
  }
  EXPECT_EQ(heard, std::vector<std::string>{"SHOWAPPLICATION"});
  // Another key is free.
  kit::SingleInstance other(fresh_key());
  EXPECT_TRUE(other.primary());
}

TEST(SingleInstance, TheKeyIsFreeAgainOnceItsHolderEnds) {
  const std::string key = fresh_key();
  { kit::SingleInstance first(key); ASSERT_TRUE(first.primary()); }
  kit::SingleInstance again(key);
  EXPECT_TRUE(again.primary());
  EXPECT_FALSE(again.send("X")) << "the holder sends to nobody";
}

TEST(Desktop, BringsAWindowToTheFrontByPartOfItsTitle) {
  kit::Dialog dlg("PRINCIPAL", "Contabilidad General - PRUEBA");
  dlg.say(101, "x");
  dlg.show();
  EXPECT_TRUE(kit::bring_to_front("contabilidad general"));
  EXPECT_FALSE(kit::bring_to_front("Otro programa"));
  dlg.end(0);
  EXPECT_FALSE(kit::bring_to_front("contabilidad general")) << "a closed window is not found";
  const kit::DesktopArea area = kit::desktop_area();
  EXPECT_GT(area.right, area.left);
  EXPECT_GT(area.bottom, area.top);
}

}  // namespace
