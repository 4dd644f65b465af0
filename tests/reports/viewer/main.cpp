// The viewer's tests run on Qt's offscreen platform with every routine
// registered by name as the program registers them. A modal window nobody
// answers fails the running test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/data.h"
#include "dbf/engine.h"
#include "kit/app.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "reports/viewer/viewer.h"
#include "ui/ui.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kit::ensure_app();
  kit::set_unattended_handler([](const std::string& description) {
    ADD_FAILURE() << xb::cp1252_to_utf8(description);
  });
  xb::init_runtime();
  dbf::init_engine();
  ui::init_ui();
  testsupport::init_shared_helpers();
  data::init_data();
  viewer::init_viewer();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
