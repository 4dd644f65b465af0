/*
 * Tests IniFile parsing and SETTERMINAL. SETTERMINAL takes the Qlv key from [main] of zqQlv.INI in
 * the folder named by ZQ_BOOTDIR; if that file is absent it uses the one in the current program
 * folder. A valid argument replaces the file's value, and " " is the answer when nothing valid is
 * found. Valid means 12 characters starting with 0, with no blank or path characters, after
 * trimming and upper-casing. BootDir sets the variable for a scope.
 */
#include "shell/terminal_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "shell/ini_file.h"
#include "shell/shell_functions.h"
#include "shell/support.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

namespace fs = std::filesystem;

TEST(IniFile, SectionsAndKeysIgnoreCase) {
  // The [main] section occurs twice and the first value of Qlv is the one returned. Section and
  // key names ignore case, blanks around keys and values are dropped, and surrounding quotes are
  // removed.
  auto ini = shell::IniFile::parse(
      "; identity of this terminal\r\n[Other]\r\nQlv=0OTHER000000\r\n[MAIN]\r\n  qlv =  0ABCDEFGH001 \r\n"
      "Quoted=\"a b\"\r\n[main]\r\nQLV=0LATER000000\r\nlast=1");
  EXPECT_EQ(ini.get("main", "Qlv"), "0ABCDEFGH001");
  EXPECT_EQ(ini.get("Main", "QUOTED"), "a b");
  EXPECT_EQ(ini.get("main", "last"), "1");  // no line end after it
  EXPECT_EQ(ini.get("main", "none", " "), " ");
  EXPECT_EQ(ini.get("none", "Qlv", "x"), "x");
}

// Sets ZQ_BOOTDIR for the life of the object.
class BootDir {
 public:
  explicit BootDir(const std::optional<fs::path>& dir) {
    // The previous value is kept so the destructor can put it back, or unset it if there was none.
    if (const char* old = std::getenv("ZQ_BOOTDIR")) old_ = old;
    if (dir)
      setenv("ZQ_BOOTDIR", dir->c_str(), 1);
    else
      unsetenv("ZQ_BOOTDIR");
  }
  ~BootDir() {
    if (old_)
      setenv("ZQ_BOOTDIR", old_->c_str(), 1);
    else
      unsetenv("ZQ_BOOTDIR");
  }
 private:
  std::optional<std::string> old_;
};

// A minimal file holding only the key SETTERMINAL reads.
std::string ini(const std::string& qlv) { return "[main]\r\nQlv=" + qlv + "\r\n"; }

struct IdCase {
  const char* what;
  std::optional<std::string> boot_file;     // contents of the boot folder's zqQlv.INI
  std::optional<std::string> program_file;  // contents of .\zqQlv.INI
  std::string argument;
  std::string want;
};

TEST(TerminalIdentity, SourcesArgumentAndForm) {
  // Once a boot file exists it is the only source: without the key the answer is blank. An invalid
  // argument falls back to the file's value rather than blanking it.
  const std::vector<IdCase> cases = {
      {"nothing anywhere", {}, {}, "", " "},
      {"program folder's file", {}, ini("0ABCDEFGH001"), "", "0ABCDEFGH001"},
      {"boot file before the program's", ini("0BOOT0000001"), ini("0PROG0000001"), "", "0BOOT0000001"},
      {"boot file without the key: blank, program file unread", "[main]\r\n", ini("0PROG0000001"), "", " "},
      {"server name accepted from the program folder", {}, ini("0SERVIDOR000"), "", "0SERVIDOR000"},
      {"value trimmed and upper-cased", {}, ini("  0abcdefgh001 "), "", "0ABCDEFGH001"},
      {"argument replaces the file's", {}, ini("0ABCDEFGH001"), "0ARGUMENT001", "0ARGUMENT001"},
      {"argument of 11 characters ignored", {}, ini("0ABCDEFGH001"), "0ARGUMENT01", "0ABCDEFGH001"},
      {"argument not starting with 0 ignored", {}, ini("0ABCDEFGH001"), "1ARGUMENT001", "0ABCDEFGH001"},
      {"argument with a separator ignored", {}, {}, "0ARG\\..\\X001", " "},
      {"argument with a blank ignored", {}, {}, "0ARGUMENT 01", " "},
      {"file value with a path ignored", {}, ini("0AB/CDEFGH1"), "", " "},
      {"file value with dots ignored", {}, ini("0..\\..\\ETC01"), "", " "},
      {"file value too long ignored", {}, ini("0ABCDEFGH0012"), "", " "},
      {"file value not starting with 0 ignored", {}, ini("XABCDEFGH001"), "", " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell_test::ProgramFolder program;
    // Each ProgramFolder makes itself current, so the program folder is made current again on the
    // next line.
    shell_test::ProgramFolder boot_dir;  // the later one is current
    fs::current_path(program.path());
    // The file names are written in other cases than zqQlv.INI and are still found.
    if (c.boot_file) boot_dir.write("ZQQLV.ini", *c.boot_file);
    if (c.program_file) program.write("zqqlv.INI", *c.program_file);
    // Declared last, so it is destroyed first and the environment is restored before the folders
    // go.
    BootDir boot(boot_dir.path());
    EXPECT_EQ(shell::SETTERMINAL(c.argument), c.want);
  }
}

TEST(TerminalIdentity, ServerNameInTheBootFileStopsTheProgram) {
  shell_test::capture_messages();
  xb::release_all_publics();
  shell_test::ProgramFolder folder;
  // After trimming and upper-casing this is the server identity. In the boot file it stops the
  // program even though a valid argument is given.
  folder.write("zqQlv.INI", ini(" 0servidor000"));
  BootDir boot(folder.path());
  EXPECT_THROW(shell::SETTERMINAL("0ARGUMENT001"), xb::QuitRequest);
  ASSERT_EQ(shell_test::shown().size(), 1u);
  EXPECT_EQ(shell_test::shown()[0].routine, "ALERT");
  EXPECT_EQ(shell_test::shown()[0].args[0].s(), "Error en las Identificaciones de Red");
  EXPECT_TRUE(xb::get_var("LERRORINIC").l());
}

TEST(TerminalIdentity, ByNameFromTheStartArgumentAndBootFolder) {
  shell::register_shell_functions();
  shell_test::ProgramFolder folder;
  {
    BootDir boot(std::nullopt);
    // MIBOOTDIR answers "" when the variable is unset.
    EXPECT_EQ(xb::call_function("MIBOOTDIR").s(), "");
  }
  BootDir boot(folder.path());
  EXPECT_EQ(xb::call_function("MIBOOTDIR").s(), folder.path().string());
  // With no argument, SETTERMINAL takes it from the private CPROGRAM of the INICIO frame.
  xb::PrivateFrame inicio("INICIO");
  inicio.declare("CPROGRAM", xb::Value::str("0TERMINAL007"));
  EXPECT_EQ(xb::call_function("SETTERMINAL").s(), "0TERMINAL007");
}

}  // namespace
