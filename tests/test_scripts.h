// Scripts for the program's own runner (runner/script_runner.h), which the
// tests use as the program does: it reads a script named with ".ZQ" from the
// current folder and any other from "PRUEBA" under it. TestScripts makes a
// folder current for its scope, writes the test's scripts there or marks the
// folder's own, and puts every file back as it was at the end.
//
// Each script written or marked begins with a line that appends its name to
// the public ZQ_SCRIPTS_RUN, so a test sees which scripts ran and in what
// order; the line sets a private, so the runner prints nothing for it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "xbase/value.h"

namespace testsupport {

class TestScripts {
 public:
  // `folder` becomes the current folder until the end of the scope.
  explicit TestScripts(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
    xb::declare_public("ZQ_SCRIPTS_RUN", xb::Value::array(std::vector<xb::Value>{}), true);
  }
  ~TestScripts() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      std::error_code ec;
      if (it->second) std::ofstream(it->first, std::ios::binary | std::ios::trunc) << *it->second;
      else std::filesystem::remove(it->first, ec);
    }
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  TestScripts(const TestScripts&) = delete;
  TestScripts& operator=(const TestScripts&) = delete;

  // The script `name` with these lines instead of its own (created when
  // missing).
  void write(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = place(name);
    std::string text = note_line(name);
    for (const auto& l : lines) text += l + "\r\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // The script `name` keeps its own lines and is noted when it runs (an
  // empty one is made when it is missing).
  void mark(const std::string& name) {
    const std::string path = place(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << note_line(name) << saved_.back().second.value_or("");
  }

  // The program's script `name` from `folder` (the generated program
  // folder), noted when it runs.
  void copy_from(const std::string& folder, const std::string& name) {
    std::filesystem::path source = std::filesystem::path(folder) / name;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (xb::upper_text(e.path().filename().string()) == xb::upper_text(name)) source = e.path();
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in) << "no script " << source;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream(place(name), std::ios::binary | std::ios::trunc) << note_line(name) << text;
  }

  // The script `name` as a C++ stand-in: its one line calls the routine
  // TSTHOOK, which hands the name to script_hook() (nothing when unset).
  void hook(const std::string& name) {
    static const bool registered = xb::register_function("TSTHOOK", [](xb::Args& a) {
      if (script_hook() && !a.empty() && a[0].is_str()) script_hook()(a[0].s());
      return xb::Value();
    });
    (void)registered;
    write(name, {"TSTHOOK(\"" + name + "\")"});
  }
  static std::function<void(const std::string& name)>& script_hook() {
    static std::function<void(const std::string& name)> hook;
    return hook;
  }

  // The names of the written or marked scripts that ran, in order.
  static std::vector<std::string> ran() {
    std::vector<std::string> names;
    const xb::Value run = xb::get_var("ZQ_SCRIPTS_RUN");
    if (run.is_array())
      for (const auto& v : run.a()->items) names.push_back(v.s());
    return names;
  }
  static void clear() { xb::set_var("ZQ_SCRIPTS_RUN", xb::Value::array(std::vector<xb::Value>{})); }

 private:
  static std::string note_line(const std::string& name) {
    return "_ZQNOTADO := AADD(ZQ_SCRIPTS_RUN, \"" + name + "\")\r\n";
  }
  // Where the runner looks for `name` (an existing file whatever its case),
  // its content saved for the end of the scope.
  std::string place(const std::string& name) {
    const bool program_folder = xb::upper_text(name).find(".ZQ") != std::string::npos;
    // DOS names: "ZQCHECK." is the file "ZQCHECK".
    std::string file = xb::upper_text(name);
    while (!file.empty() && file.back() == '.') file.pop_back();
    const std::filesystem::path folder = program_folder ? "." : "PRUEBA";
    std::filesystem::create_directories(folder);
    std::filesystem::path path = folder / (program_folder ? name : file);
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (xb::upper_text(e.path().filename().string()) == xb::upper_text(path.filename().string())) path = e.path();
    std::optional<std::string> old;
    if (std::ifstream in(path, std::ios::binary); in)
      old.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    saved_.emplace_back(path.string(), std::move(old));
    return path.string();
  }

  std::filesystem::path previous_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
