// The kit's tests run on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
// A modal window that nobody answers fails the running test instead of
// waiting for a user who will never come.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/app.h"
#include "kit/scripted_user.h"
#include "xbase/codepage.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a platform named outside wins (xcb under xvfb)
  kit::ensure_app();
  kit::set_unattended_handler([](const std::string& description) {
    ADD_FAILURE() << xb::cp1252_to_utf8(description);
  });
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
