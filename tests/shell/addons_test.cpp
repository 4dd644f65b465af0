/*
 * Tests how add-on libraries are loaded. load_addon gives back an ok flag, an error text and a
 * count of the routines it registered. Loading a file again registers nothing. release_addon
 * clears the loaded flag, but the routines it registered can still be called. An add-on sees the
 * program's publics at the moment of each call and cannot take a routine name the program already
 * uses. load_companion_addons ends the start with QuitRequest and sets LERRORINIC when QLVDLL1 is
 * missing or cannot be loaded; QLVDLL2 may be absent.
 */
#include "shell/addons.h"

#include <gtest/gtest.h>

#include "shell/support.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

TEST(Addons, TheThreeLibrariesLoadAndRegisterTheirRoutines) {
  shell_test::ProgramFolder folder;
  // Names on disk need not match the case the program asks for.
  folder.copy_addon("QLVDLL1.DLL", "qlvdll1.dll");
  folder.copy_addon("QLVDLL2.DLL", "QLVDLL2.DLL");
  folder.copy_addon("Dravenlo.DLL", "Dravenlo.dll");
  // Each case pairs a file with a routine it registers and that routine's exact answer, so a match
  // shows the library's own code ran.
  struct Case {
    const char* file;
    const char* routine;
    const char* answer;
  };
  for (const Case& c : {Case{"QLVDLL1.DLL", "VERQLVDLL1", "QLVDLL1 1.0"}, Case{"QLVDLL2.DLL", "VERQLVDLL2", "QLVDLL2 1.0"},
                        Case{"DRAVENLO.DLL", "VERDRAVENLO", "Dravenlo 1.0"}}) {
    SCOPED_TRACE(c.file);
    // The file is always asked for in upper case, while two of the copies on disk are in lower or
    // mixed case.
    shell::AddonLoad r = shell::load_addon(c.file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(shell::addon_loaded(c.file));
    EXPECT_EQ(xb::call_function(c.routine).s(), c.answer);
    // Loading the same file again runs nothing and is no error.
    shell::AddonLoad again = shell::load_addon(c.file);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.registered, 0);
  }
  // The library is released by a lower-case name and checked by an upper-case one, so both calls
  // match names in either case.
  shell::release_addon("qlvdll2.dll");
  EXPECT_FALSE(shell::addon_loaded("QLVDLL2.DLL"));
  // Its routines stay callable: the library stays mapped.
  EXPECT_EQ(xb::call_function("VERQLVDLL2").s(), "QLVDLL2 1.0");
}

TEST(Addons, AnAddonSharesTheProgramsRuntimeAndCannotReplaceItsNames) {
  shell_test::ProgramFolder folder;
  folder.copy_addon("ZQPROBE.DLL", "ZQPROBE.DLL");
  // This name is registered before the load. Afterwards the load counts one routine and PROBETAKEN
  // still answers with the program's text.
  xb::register_function("PROBETAKEN", [](xb::Args&) { return Value::str("program"); });
  // PROBELOADED is later read back as this same text, so the add-on's start-up read this public
  // during the load.
  xb::declare_public("PROBEHOST", Value::str("set by the program"), true);

  shell::AddonLoad r = shell::load_addon("zqprobe.dll");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.registered, 1);  // PROBEREAD only
  EXPECT_EQ(xb::call_function("PROBETAKEN").s(), "program");
  // The add-on's start-up and its routines see the program's publics.
  EXPECT_EQ(xb::get_var("PROBELOADED").s(), "set by the program");
  // The public is declared again after the load. PROBEREAD must then return the new value, which
  // it looks up by a lower-case name.
  xb::declare_public("PROBEHOST", Value::str("changed later"), true);
  EXPECT_EQ(xb::call_function("PROBEREAD", {Value::str("probehost")}).s(), "changed later");
}

TEST(Addons, FilesThatAreNotLoadableAddonsAreRefused) {
  shell_test::ProgramFolder folder;
  // A file with a library's name that holds plain text: it is refused with an error text and never
  // counted as loaded.
  folder.write("ROTO.DLL", "not a library");
  shell::AddonLoad missing = shell::load_addon("FALTA.DLL");
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.error.empty());
  shell::AddonLoad broken = shell::load_addon("ROTO.DLL");
  EXPECT_FALSE(broken.ok);
  EXPECT_FALSE(broken.error.empty());
  EXPECT_FALSE(shell::addon_loaded("ROTO.DLL"));
}

class CompanionAddons : public ::testing::Test {
 protected:
  // Messages are captured so each test can count what the user was shown. LERRORINIC starts false
  // so the test can see the start-up raise it.
  void SetUp() override {
    shell_test::capture_messages();
    xb::release_all_publics();
    xb::declare_public("LERRORINIC", Value::logical(false));
  }
  shell_test::ProgramFolder folder_;
};

TEST_F(CompanionAddons, MissingQlvdll1EndsTheStart) {
  folder_.copy_addon("QLVDLL2.DLL", "QLVDLL2.DLL");
  EXPECT_THROW(shell::load_companion_addons(), xb::QuitRequest);
  ASSERT_EQ(shell_test::shown().size(), 1u);
  const auto& m = shell_test::shown()[0];
  EXPECT_EQ(m.routine, "MSGSTOP");
  EXPECT_EQ(m.args[0].s(), "Falta Librería QLVDLL1.DLL\r\n\r\nEl programa terminará su ejecución");
  EXPECT_EQ(m.args[1].s(), "Error grave.....");
  EXPECT_TRUE(xb::get_var("LERRORINIC").l());
}

TEST_F(CompanionAddons, AnUnloadableQlvdll1AlsoEndsTheStart) {
  folder_.write("QLVDLL1.DLL", "not a library");
  EXPECT_THROW(shell::load_companion_addons(), xb::QuitRequest);
  ASSERT_EQ(shell_test::shown().size(), 1u);
  // rfind from position 0 returning 0 means the message starts with this text; the rest of the
  // message is not checked.
  EXPECT_EQ(shell_test::shown()[0].args[0].s().rfind("No se pudo cargar la librería QLVDLL1.DLL", 0), 0u);
  EXPECT_TRUE(xb::get_var("LERRORINIC").l());
}

TEST_F(CompanionAddons, Qlvdll2IsOptional) {
  // Only QLVDLL1 is present, under mixed case. QLVDLL2 is absent, and that gives neither a message
  // nor the error flag.
  folder_.copy_addon("QLVDLL1.DLL", "Qlvdll1.Dll");
  shell::load_companion_addons();
  EXPECT_TRUE(shell_test::shown().empty());
  EXPECT_FALSE(xb::get_var("LERRORINIC").l());
  EXPECT_TRUE(shell::addon_loaded("QLVDLL1.DLL"));
}

}  // namespace
