// Stand-ins for the script runner (the program's own lives above the shared
// helpers). EJECUTAR is registered once per process, as a forwarder to the
// stand-in the running test has installed: the first registration of a name
// wins, so a test that registered its own would lose to whichever test of
// the same process ran first. A stand-in is installed for its scope and
// the previous one comes back when it ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace lookuptest {

class ScriptStandIn {
 public:
  explicit ScriptStandIn(xb::Native run) : previous_(std::exchange(current(), std::move(run))) {
    static const bool registered = xb::register_function("EJECUTAR", [](xb::Args& a) {
      return current() ? current()(a) : xb::Value();
    });
    EXPECT_TRUE(registered) << "EJECUTAR was registered before the test's stand-in";
  }
  ~ScriptStandIn() { current() = std::move(previous_); }
  ScriptStandIn(const ScriptStandIn&) = delete;
  ScriptStandIn& operator=(const ScriptStandIn&) = delete;

 private:
  static xb::Native& current() {
    static xb::Native run;
    return run;
  }
  xb::Native previous_;
};

// The lookups' script runner: a script file of the program folder run one
// expression a line, "//" lines skipped; a failing line goes to the error
// handler with its number.
struct ScriptRunner {
  static inline std::vector<std::string> ran;
  ScriptStandIn stand_in{run_file};
  ScriptRunner() { ran.clear(); }

  static xb::Value run_file(xb::Args& a) {
    const std::string name = xb::arg(a, 0).s();
    ran.push_back(name);
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (xb::upper_text(e.path().filename().string()) == xb::upper_text(name)) {
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
          line = xb::alltrim_text(line);
          if (line.empty() || line.rfind("//", 0) == 0) continue;
          try {
            xb::eval(line);
          } catch (const xb::XbError&) {
            xb::Error err;
            err.description = name + ": línea " + std::to_string(n);
            err.can_default = true;
            xb::raise(err);
          }
        }
      }
    return xb::Value();
  }
};

}  // namespace lookuptest
