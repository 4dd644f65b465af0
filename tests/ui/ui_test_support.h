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

}  // namespace uitest
