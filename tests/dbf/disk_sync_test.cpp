// The switch that skips syncs in tests: only "1" skips, and a crash test's
// KeepDiskSync brings every sync back and leaves the setting as it found it.
// A descriptor that is not open shows whether the disk was asked: a real
// sync fails on it with EBADF, a skipped one returns 0.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "dbf/disk_sync.h"
#include "keep_disk_sync.h"

namespace {

constexpr int kNotOpen = -1;

bool disk_asked(int (*sync)(int)) {
  errno = 0;
  return sync(kNotOpen) == -1 && errno == EBADF;
}

void set_switch(const std::optional<std::string>& value) {
  if (value) ::setenv(dbf::kSkipDiskSyncVariable, value->c_str(), 1);
  else ::unsetenv(dbf::kSkipDiskSyncVariable);
}

TEST(DiskSync, OnlyTheTestRunnersSettingSkipsAndACrashTestTurnsSyncsBackOn) {
  const KeepDiskSync restore_after;  // this test changes the setting itself
  const struct {
    std::optional<std::string> value;
    bool skipped;
  } cases[] = {{std::nullopt, false}, {"1", true}, {"0", false}, {"", false}, {"yes", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    set_switch(c.value);
    EXPECT_EQ(disk_asked(dbf::sync_data), !c.skipped);
    EXPECT_EQ(disk_asked(dbf::sync_all), !c.skipped);
    {
      const KeepDiskSync keep;
      EXPECT_TRUE(disk_asked(dbf::sync_data));
      EXPECT_TRUE(disk_asked(dbf::sync_all));
    }
    const char* after = std::getenv(dbf::kSkipDiskSyncVariable);
    EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.value);
  }
}

}  // namespace
