// Each sales test runs as an option of the program does: inside a routine
// frame of its own, so the privates the routines create for their caller
// (the totals, the format chooser's MODULO...) go when the test ends, and
// with the publics the program had before the first test. Without this a
// private left on the outermost frame hides the public the next test
// declares, and the tests pass one by one but not in one run.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xbase/memvars.h"

namespace salestest {

class RoutineStatePerTest : public ::testing::EmptyTestEventListener {
 public:
  // The publics the program starts with: called once its layers are up.
  void keep_starting_publics() {
    starting_.clear();
    for (const std::string& name : xb::visible_var_names())
      if (xb::public_exists(name)) starting_.emplace_back(name, xb::get_var(name));
  }

  void OnTestStart(const ::testing::TestInfo&) override { frame_ = std::make_unique<xb::PrivateFrame>("PRUEBA"); }

  void OnTestEnd(const ::testing::TestInfo&) override {
    frame_.reset();
    // A routine called directly, with no frame of its own, declares for
    // "its caller" on the outermost frame.
    xb::release_frame_privates(0);
    xb::release_all_publics();
    for (const auto& [name, value] : starting_) xb::declare_public(name, value, true);
  }

 private:
  std::unique_ptr<xb::PrivateFrame> frame_;
  std::vector<std::pair<std::string, xb::Value>> starting_;
};

}  // namespace salestest
