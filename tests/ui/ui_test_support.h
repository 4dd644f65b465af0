// Helpers shared by the screen pieces' tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dbf/workareas.h"
#include "kit/frame.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"
#include "xbase/value.h"

namespace uitest {

// Where rendered PNGs go for review: the build folder, never the sources.
inline std::string png_path(const std::string& name) {
  auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "ui_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Runs `fn` inside a running main window (a kit frame's event loop), as the
// program's options run, then closes the window.
inline void in_main_window(const std::function<void()>& fn) {
  kit::Frame frame("Prueba");
  frame.on_first_show([&] {
    fn();
    frame.close();
  });
  frame.run();
}

// A code block made of a C++ function, standing in for a compiled one.
class FnBlock : public xb::Block {
 public:
  explicit FnBlock(std::function<xb::Value(xb::Args&)> fn) : fn_(std::move(fn)) {}
  xb::Value call(xb::Args& args) override { return fn_(args); }

 private:
  std::function<xb::Value(xb::Args&)> fn_;
};

inline xb::Value block(std::function<xb::Value(xb::Args&)> fn) {
  return xb::Value::block(std::make_shared<FnBlock>(std::move(fn)));
}

// While alive, run-time errors raised under evaluated text are recorded
// (and answered with Default) instead of passing silently.
class ErrorRecorder {
 public:
  ErrorRecorder() {
    old_ = xb::set_error_handler([this](xb::Error& e) {
      errors.push_back(e.description);
      return xb::ErrorAction::Default;
    });
  }
  ~ErrorRecorder() { xb::set_error_handler(old_); }
  std::vector<std::string> errors;

 private:
  xb::ErrorHandler old_;
};

// A stand-in for the program's script runner EJECUTAR (which the screen
// pieces call by name): every name run is noted; a name with a C++
// stand-in runs it, else the file of that name in `folder` runs line by
// line (blank and "//" lines skipped), each line evaluated.
struct ScriptStandIns {
  std::vector<std::string> run;
  std::map<std::string, std::function<void()>> actions;
  std::string folder;
};
inline ScriptStandIns& scripts() {
  static ScriptStandIns s;
  return s;
}
inline void register_script_runner() {
  xb::register_function("EJECUTAR", [](xb::Args& a) {
    const std::string name = a.empty() ? std::string() : a[0].s();
    scripts().run.push_back(name);
    if (auto it = scripts().actions.find(name); it != scripts().actions.end()) {
      it->second();
      return xb::Value();
    }
    // The program's path layer matches names without regard to case.
    std::filesystem::path file = std::filesystem::path(scripts().folder) / name;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scripts().folder, ec))
      if (xb::upper_text(e.path().filename().string()) == xb::upper_text(name)) file = e.path();
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.rfind("//", 0) == 0) continue;
      xb::eval(line);
    }
    return xb::Value();
  });
}

// A stand-in for the table layer's waiting lock PROTEGER: it answers as
// told and, when it says yes, locks the current record.
struct LockStandIn {
  bool grant = true;
  int calls = 0;
};
inline LockStandIn& lock_stand_in() {
  static LockStandIn l;
  return l;
}
inline void register_lock_stand_in() {
  xb::register_function("PROTEGER", [](xb::Args&) {
    ++lock_stand_in().calls;
    dbf::WorkArea* a = dbf::workareas().current();
    return xb::Value::logical(lock_stand_in().grant && a && a->lock_record());
  });
}

}  // namespace uitest
