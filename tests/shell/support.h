// Test support for the shell: a temporary program folder that is the current
// folder while it lives, and capture of the messages the start-up shows.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xbase/value.h"

namespace shell_test {

class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  const std::filesystem::path& path() const { return dir_; }
  void write(const std::string& name, const std::string& text) const;
  // Copies a built add-on (from the build's addons folder) under `as`.
  void copy_addon(const std::string& built, const std::string& as) const;
 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

// One message shown through MSGSTOP or ALERT.
struct Shown {
  std::string routine;
  xb::Args args;
};
// Registers the capturing MSGSTOP and ALERT (once) and empties the list.
void capture_messages();
// What was shown since.
std::vector<Shown>& shown();

// Runs `fn` inside a running main window (a kit frame's event loop), as the
// program's options run, then closes the window.
void in_main_window(const std::function<void()>& fn);

}  // namespace shell_test

namespace shell_test {

// Same type and same contents (texts as bytes, numbers by value, arrays
// element by element); a readable message otherwise.
::testing::AssertionResult same_value(const xb::Value& got, const xb::Value& want);

}  // namespace shell_test
