// A scratch copy of the generated program folder made the current folder,
// with the printer codes of its CODCHAR.DBF in ACODIGOS (as the start-up
// loads them) and the terminal publics of the sample company.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dbf/workareas.h"
#include "xbase/memvars.h"

namespace viewertest {

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zqviewer-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    std::filesystem::copy(std::string(ZQ_BINARY_DIR) + "/program", path_, std::filesystem::copy_options::recursive);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    dbf::workareas().close_all();
    xb::declare_public("G_CAMINO", xb::Value::str("PRUEBA\\"), true);
    xb::declare_public("USER", xb::Value::str("ABCDEFGH.001\\"), true);
    std::filesystem::create_directories("PRUEBA/ABCDEFGH.001");
    xb::declare_public("LPARMIMPNR", xb::Value::str(""), true);
    xb::declare_public("ANCHO", xb::Value::integer(0), true);
    load_codes();
  }
  void TearDown() override {
    dbf::workareas().close_all();
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  // Writes `bytes` to a file of the folder and returns its name.
  std::string spool(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
  }
  std::string file(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  void load_codes();
  std::string path_;
  std::filesystem::path old_;
};

}  // namespace viewertest
