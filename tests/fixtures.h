// Files written by another xBase engine live beside the project, in
// ../shared/fixtures. A checkout without them skips the tests that read
// them, saying so, instead of failing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zqtest {

inline bool fixtures_present() { return std::filesystem::is_directory(std::string(ZQ_FIXTURES) + "/xbase-files"); }

}  // namespace zqtest

#define ZQ_SKIP_WITHOUT_FIXTURES()                                                          \
  do {                                                                                      \
    if (!zqtest::fixtures_present())                                                        \
      GTEST_SKIP() << "skipped: the other engine's files (" ZQ_FIXTURES ") are not here"; \
  } while (0)
