// Helpers shared by the table engine's tests: a scratch folder removed at
// the end, runtime start-up, and running python3 with the system's python3-dbf
// as an independent reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/codepage.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"

namespace dbftest {

// A file's bytes, and a file written with exactly these bytes (damage tests).
inline std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void spit(const std::string& p, const std::string& s) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

inline std::string fixture(const std::string& name) { return std::string(ZQ_FIXTURES) + "/xbase-files/" + name; }

// True when index bags are real files (a CDX reader is built in), so tests
// that share indexes between processes can run. Asked of a bag made for the
// question, so the answer does not depend on the fixtures being here.
inline bool real_index_bags() {
  char tmpl[] = "/tmp/zqbag-XXXXXX";
  if (!::mkdtemp(tmpl)) return false;
  bool real = true;
  try {
    dbf::open_index_bag(std::string(tmpl) + "/probe.cdx", false, true);
  } catch (const dbf::DbfError&) {
    real = false;
  }
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  return real;
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zqdbf-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
 private:
  std::string path_;
};

// Starts the runtime and the engine; every test starts with no area open.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    dbf::init_engine();
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
  }
  void TearDown() override { dbf::workareas().close_all(); }
  TempDir dir;
};

// Runs a python3 script (with the Debian python3-dbf) and returns its output.
// The script is program text (CP1252) and goes to python as UTF-8; the
// output comes back as UTF-8.
inline std::string run_python(const std::string& script, const TempDir& dir, int* status = nullptr) {
  std::string py = dir.file("reader.py");
  std::ofstream(py) << xb::cp1252_to_utf8(script);
  std::string out_file = dir.file("reader.out");
  std::string cmd = "PYTHONIOENCODING=utf-8 /usr/bin/python3 " + py + " > " + out_file + " 2>&1";
  int rc = std::system(cmd.c_str());
  if (status) *status = rc;
  std::ifstream in(out_file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dbftest
