// `zqtool cdx check` and `zqtool dbf check` on damaged copies of the other
// engine's files: each damage is told, the tool ends with status 1, and the
// files are left byte for byte as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(ZQ_BINARY_DIR) + "/tools/zqtool";

struct ToolRun {
  std::string out;
  int code = -1;
};

ToolRun zqtool_in(const fs::path& dir, const std::string& args) {
  ToolRun r;
  FILE* p = popen(("cd '" + dir.string() + "' && " + kTool + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void poke(const fs::path& file, std::streamoff at, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ZqtoolCheck, ADamagedCopyIsToldWithStatusOneAndLeftAsItWas) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  if (!fs::exists(kTool)) GTEST_SKIP() << "zqtool not built";
  const std::string uint32_30000("\x30\x75\x00\x00", 4);
  const struct {
    const char* what;
    const char* file;
    std::streamoff at;
    std::string bytes;
    const char* command;
    const char* told;
  } cases[] = {
      // A leaf entry's record number changed (3 to 11): the key no longer
      // belongs to the record it names.
      {"record number in a leaf", "cuentasx.cdx", 11498, "\x0B", "cdx check cuentasx.cdx cuentas.dbf", "clave distinta"},
      // The header counts 30000 records the file does not hold.
      {"count past the end", "cuentas.dbf", 4, uint32_30000, "dbf check cuentas.dbf", "30000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char tmpl[] = "/tmp/zqtoolchk-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    for (const char* name : {"cuentas.dbf", "cuentas.fpt", "cuentasx.cdx"})
      fs::copy_file(fs::path(ZQ_FIXTURES) / "xbase-files" / name, dir / name);
    poke(dir / c.file, c.at, c.bytes);
    const std::string dbf = bytes_of(dir / "cuentas.dbf");
    const std::string cdx = bytes_of(dir / "cuentasx.cdx");
    const ToolRun r = zqtool_in(dir, c.command);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.told), std::string::npos) << r.out;
    EXPECT_EQ(bytes_of(dir / "cuentas.dbf"), dbf);
    EXPECT_EQ(bytes_of(dir / "cuentasx.cdx"), cdx);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
