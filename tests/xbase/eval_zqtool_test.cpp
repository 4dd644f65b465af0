// `zqtool eval` and `zqtool run` as a user runs them: one line per value,
// "ERROR <description>" and exit code 1 on failure.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kTool = std::string(ZQ_BINARY_DIR) + "/tools/zqtool";

struct ToolRun {
  std::string out;
  int code = -1;
};

ToolRun zqtool(const std::string& args) {
  ToolRun r;
  FILE* p = popen((kTool + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class ZqtoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kTool)) GTEST_SKIP() << "zqtool not built";
  }
};

TEST_F(ZqtoolTest, EvalPrintsTypeAndValue) {
  const struct {
    const char* expr;
    const char* line;
  } cases[] = {
      {"'\"a\"+\"b\"'", "C ab\n"},
      {"'10/4'", "N 2.50\n"},
      {"'1.5*2'", "N 3.0\n"},
      {"NIL", "U \n"},
      {"'{1,2,{3}}'", "A 3\n"},
      {"'1<2'", "L T\n"},
      // UTF-8 at the terminal, CP1252 inside (these literals are written as
      // UTF-8 bytes because the test itself is compiled to CP1252).
      {"'\"A\xC3\xB1o\"'", "C A\xC3\xB1o\n"},
      {"'LEN(\"A\xC3\xB1o\")'", "N 3\n"},
      {"1 + 2", "N 3\n"},         // several arguments form one text
  };
  for (const auto& c : cases) {
    ToolRun r = zqtool(std::string("eval ") + c.expr);
    EXPECT_EQ(r.out, c.line) << c.expr;
    EXPECT_EQ(r.code, 0) << c.expr;
  }
  ToolRun bad = zqtool("eval 'NOFUNC_Z()'");
  EXPECT_EQ(bad.out, "ERROR Funci\xC3\xB3n no definida: NOFUNC_Z\n");
  EXPECT_EQ(bad.code, 1);
}

TEST_F(ZqtoolTest, RunExecutesLinesInOrder) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "zqtool_run_test.zq";
  {
    std::ofstream f(file);
    f << "* a comment\n"
         "PUBLIC G_UNO := 1\n"
         "\n"
         "x := G_UNO + 1\n"
         "? x * 10\n"
         "? PROCLINE()\n"
         "? NO_VAR_RUN\n"
         "? 'never'\n";
  }
  ToolRun r = zqtool("run " + file.string());
  EXPECT_EQ(r.out, "N 20\nN 6\nERROR l\xC3\xADnea 7: Variable no definida: NO_VAR_RUN\n");
  EXPECT_EQ(r.code, 1);
  std::filesystem::remove(file);
}

}  // namespace
