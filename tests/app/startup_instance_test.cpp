// One running program per program folder and machine: a start that finds
// the folder's program running on this machine says so, asks it to come to
// the front and ends, before its splash. Another folder, or the same folder
// seen from another machine, runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "kit/app.h"
#include "kit/single_instance.h"
#include "kit/timer.h"

namespace {

using app_test::ProgramCopy;

TEST(StartupInstance, ASecondStartBringsTheFirstToTheFront) {
  ProgramCopy folder;
  // This test process plays the first instance, with the program's own key.
  kit::SingleInstance first(std::filesystem::canonical(folder.path()).string());
  ASSERT_TRUE(first.primary());
  std::string asked;
  first.on_message([&](const std::string& m) { asked = m; });

  const std::string told = app_test::u8(
      "window MSGINFO\n"
      "  see \"El programa ya se está ejecutando en este equipo con la carpeta\"\n"
      "  see \"Se mostrará la ventana del programa que ya está abierto.\"\n"
      "  press \"Aceptar\"\n");
  pid_t pid = app_test::start_zq(folder, {told, {}}, "second");
  int status = 0;
  bool ended = false;
  // The program ends on its own; the deadline only keeps a broken build from
  // hanging the suite.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  kit::Timer tick(20, [] {});  // wakes the loop to look at the clock
  tick.start();
  kit::wait_until([&] {
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return (ended && !asked.empty()) || std::chrono::steady_clock::now() > give_up;
  });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  auto r = app_test::collect_zq(folder, "second", status);
  ASSERT_TRUE(ended) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(asked, "SHOWAPPLICATION");
  // The message names the folder the first program runs with.
  EXPECT_NE(r.transcript.find(std::filesystem::canonical(folder.path()).string()), std::string::npos)
      << r.transcript;
  EXPECT_EQ(r.transcript.find("DLGMENINI"), std::string::npos) << r.transcript;
  EXPECT_TRUE(r.dump.empty()) << "the second start went past the instance check";
}

TEST(StartupInstance, AnotherProgramFolderIsAnotherInstance) {
  ProgramCopy folder, other;
  kit::SingleInstance first(std::filesystem::canonical(other.path()).string());
  ASSERT_TRUE(first.primary());
  auto r = app_test::run_zq(folder, {"", {}, true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(r.dump.empty()) << "the start stopped at the instance check";
}

// Terminals share a program folder over the network: each machine keeps its
// own lock, in its own temporary folder, so a program running on one machine
// does not keep another machine's start out. Here the second machine is a
// start whose temporary folder is not this process's.
TEST(StartupInstance, TheSameFolderFromAnotherMachineIsAnotherInstance) {
  ProgramCopy folder;
  kit::SingleInstance first(std::filesystem::canonical(folder.path()).string());
  ASSERT_TRUE(first.primary());
  const std::filesystem::path other_machine = folder.path().string() + ".tmp";
  std::filesystem::create_directories(other_machine);
  app_test::RunOptions options{"", {}, true};
  options.env = {"TMPDIR=" + other_machine.string()};
  auto r = app_test::run_zq(folder, options);
  std::filesystem::remove_all(other_machine);
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_FALSE(r.dump.empty()) << "the start stopped at the instance check";
}

}  // namespace
