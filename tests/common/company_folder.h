// A scratch copy of the generated program folder, made the current folder
// for one test (the program runs from its folder), with the company and
// terminal publics of an entered sample company.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace companytest {

class ProgramFolder {
 public:
  ProgramFolder() {
    char tmpl[] = "/tmp/zqcompany-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    std::filesystem::copy(std::string(ZQ_BINARY_DIR) + "/program", path_, std::filesystem::copy_options::recursive);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ProgramFolder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

class CompanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    dbf::init_engine();
    dbf::workareas().close_all();
    xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", xb::Value::str("00000001.001\\"), true);
  }
  void TearDown() override { dbf::workareas().close_all(); }
  ProgramFolder folder;
};

}  // namespace companytest
