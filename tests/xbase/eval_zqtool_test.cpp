// `zqtool eval` and `zqtool run` as a user runs them: one line per value,
// "ERROR <description>" and exit code 1 on failure.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

ToolRun run_shell(const std::string& command) {
  ToolRun r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

ToolRun zqtool(const std::string& args) { return run_shell(kTool + " " + args); }

// The tool run with `dir` as its current folder.
ToolRun zqtool_in(const std::filesystem::path& dir, const std::string& args) {
  return run_shell("cd '" + dir.string() + "' && " + kTool + " " + args);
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

TEST_F(ZqtoolTest, TheTableEngineFunctionsAreThere) {
  // Without a table open the database functions answer as in the program,
  // not "Función no definida".
  EXPECT_EQ(zqtool("eval 'RECNO()'").out, "N 0\n");
  EXPECT_EQ(zqtool("eval 'USED()'").out, "L F\n");

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zqtool_db_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "tabla.zq");
    f << "DBCREATE(\"CLIENTES\", {{\"CODIGO\", \"C\", 4, 0}})\n"
         "DBUSEAREA(.T., NIL, \"CLIENTES\", \"CLI\")\n"
         "DBAPPEND()\n"
         "FIELDPUT(1, \"A1\")\n"
         "DBAPPEND()\n"
         "FIELDPUT(1, \"B2\")\n"
         "DBGOTOP()\n"
         "? RECNO()\n"
         "? CLI->CODIGO\n"
         "? RECCOUNT()\n"
         "DBCLOSEAREA()\n";
  }
  ToolRun r = zqtool_in(dir, "run tabla.zq");
  EXPECT_EQ(r.out, "N 1\nC A1  \nN 2\n");  // the field keeps its width
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "CLIENTES.dbf") || std::filesystem::exists(dir / "CLIENTES.DBF"));
  std::filesystem::remove_all(dir);
}

}  // namespace
