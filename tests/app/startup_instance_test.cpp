// One running program per program folder: a start that finds the folder's
// program running asks it to come to the front and ends, before its splash.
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

  pid_t pid = app_test::start_zq(folder, {}, "second");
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

}  // namespace
