// The script runner as far as the lookups' tests need it (the program's
// own lives above the shared helpers): a script file of the program folder
// run one expression a line, "//" lines skipped; a failing line goes to the
// error handler with its number. Registered once per process.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace lookuptest {

struct ScriptRunner {
  static inline std::vector<std::string> ran;
  ScriptRunner() {
    ran.clear();
    xb::register_function("EJECUTAR", [](xb::Args& a) {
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
    });
  }
};

}  // namespace lookuptest
