// Several processes on the same folder: concurrent appends and locked
// updates lose nothing and duplicate nothing; an exclusive open is refused
// while another process has the table open; a process killed while writing
// leaves files that open and read.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/table_turn.h"
#include "dbf_test_util.h"
#include "xbase/error.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"
#include "keep_disk_sync.h"
#include "engine_faults.h"

namespace {

using xb::Value;

class MultiProcess : public dbftest::EngineTest {
 protected:
  void make() {
    dbf::Table::create(dir.file("mov.dbf"),
                       {{"PROC", 'N', 3, 0, 0}, {"SEQ", 'N', 6, 0, 0}, {"CONT", 'N', 8, 0, 0}, {"NOTA", 'M', 10, 0, 0}});
  }
  dbf::WorkArea& open_shared() {
    dbf::OpenOptions opt;
    opt.new_area = true;
    return dbf::workareas().open(dir.file("mov.dbf"), "", opt);
  }
  // Runs `body` in a child process; its return value is the exit status.
  template <class F>
  pid_t spawn(F body) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 1;
      try {
        rc = body();
      } catch (...) {
        rc = 3;
      }
      ::_exit(rc);
    }
    return pid;
  }
  static int wait_for(pid_t pid) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

TEST_F(MultiProcess, ConcurrentAppendsAndLockedIncrementsLoseNothing) {
  make();
  // With real index files every process also maintains a shared tag.
  const bool indexed = dbftest::real_index_bags();
  {
    dbf::WorkArea& a = open_shared();
    ASSERT_TRUE(a.append_blank());  // record 1 holds the shared counter
    a.put(2, Value::num(0, 8, 0));
    if (indexed) a.order_create(dir.file("mov.cdx"), "PROCSEQ", "STR(PROC,3)+STR(SEQ,6)", "", false);
    dbf::workareas().close_all();
  }
  constexpr int kProcs = 4, kAppends = 150, kIncrements = 100;
  std::vector<pid_t> kids;
  for (int p = 1; p <= kProcs; ++p)
    kids.push_back(spawn([&, p] {
      dbf::WorkArea& a = open_shared();
      if (indexed) a.order_list_add(dir.file("mov.cdx"));
      for (int i = 1; i <= std::max(kAppends, kIncrements); ++i) {
        if (i <= kAppends) {
          while (!a.append_blank()) ::usleep(100);
          a.put(0, Value::num(p, 3, 0));
          a.put(1, Value::num(i, 6, 0));
          a.put(3, Value::memo("proceso " + std::to_string(p) + " paso " + std::to_string(i)));
          a.unlock_all();
        }
        if (i <= kIncrements) {
          a.go_to(1);
          while (!a.lock_record()) ::usleep(100);
          a.put(2, Value::num(a.get(2).n() + 1, 8, 0));
          a.unlock_all();
        }
      }
      return 0;
    }));
  for (pid_t k : kids) EXPECT_EQ(wait_for(k), 0);

  dbf::WorkArea& a = open_shared();
  EXPECT_EQ(a.record_count(), 1u + kProcs * kAppends);
  a.go_to(1);
  EXPECT_EQ(a.get(2).n(), kProcs * kIncrements);
  std::set<std::pair<int, int>> seen;
  for (a.go_to(2); !a.eof(); a.skip(1)) {
    int p = static_cast<int>(a.get(0).n()), s = static_cast<int>(a.get(1).n());
    EXPECT_TRUE(seen.insert({p, s}).second) << "duplicate " << p << "/" << s;
    EXPECT_EQ(a.get(3).s(), "proceso " + std::to_string(p) + " paso " + std::to_string(s));
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kProcs * kAppends));
  if (indexed) {
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dir.file("mov.dbf"), {dir.file("mov.cdx")}), std::vector<std::string>{});
  }
}

TEST_F(MultiProcess, ExclusiveOpenRefusedWhileAnotherProcessHasTheTable) {
  make();
  int to_child[2], to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  pid_t kid = spawn([&] {
    open_shared();
    char c = 'r';
    if (::write(to_parent[1], &c, 1) != 1) return 2;
    if (::read(to_child[0], &c, 1) != 1) return 2;  // hold the table until told
    return 0;
  });
  char c;
  ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
  EXPECT_TRUE(xb::file_in_use(dir.file("mov.dbf")));
  try {
    dbf::Table::open(dir.file("mov.dbf"), false, false);
    ADD_FAILURE() << "exclusive open succeeded";
  } catch (const dbf::DbfError& e) {
    EXPECT_EQ(e.os_code(), dbf::kSharingViolation);
  }
  EXPECT_NO_THROW(dbf::Table::open(dir.file("mov.dbf"), true, false));
  // Erasing, renaming or packing through the runtime is refused too.
  EXPECT_EQ(xb::call_function("FERASE", {Value::str(dir.file("mov.dbf"))}).n(), -1);
  EXPECT_EQ(xb::call_function("FRENAME", {Value::str(dir.file("mov.fpt")), Value::str(dir.file("x.fpt"))}).n(), -1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("mov.dbf")));
  {
    dbf::WorkArea& a = open_shared();
    EXPECT_THROW(xb::call_function("__DBPACK"), xb::XbError);
    dbf::workareas().close(a.number());
  }
  ASSERT_EQ(::write(to_child[1], "x", 1), 1);
  EXPECT_EQ(wait_for(kid), 0);
  EXPECT_FALSE(xb::file_in_use(dir.file("mov.dbf")));
  EXPECT_NO_THROW(dbf::Table::open(dir.file("mov.dbf"), false, false));
}

// Six processes append and reopen the table without pause while a seventh
// asks for its turn and packs it: the PACK is served within a deadline,
// and afterwards every acknowledged record is there once, the deleted ones
// gone and the tag matching the table.
TEST_F(MultiProcess, APackThatAsksForItsTurnIsServedUnderLoadAndLosesNothing) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make();
  constexpr int kSeeded = 60;
  {
    dbf::WorkArea& a = open_shared();
    a.order_create(dir.file("mov.cdx"), "PROCSEQ", "STR(PROC,3)+STR(SEQ,6)", "", false);
    for (int i = 1; i <= kSeeded; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.put(1, Value::num(i, 6, 0));
      if (i % 3 == 0) a.delete_record();  // the PACK's work
    }
    dbf::workareas().close_all();
  }
  const std::string stop = dir.file("stop");
  constexpr int kWriters = 6;
  std::vector<pid_t> kids;
  for (int p = 1; p <= kWriters; ++p)
    kids.push_back(spawn([&, p] {
      int acked = 0;
      // The parent's stop file ends the loop; the deadline ends it when the
      // parent died before writing it, so no writer outlives the run.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!std::filesystem::exists(stop)) {
        if (std::chrono::steady_clock::now() > give_up) return 3;
        // Held (by the PACK, or behind its turn): tried again at once.
        dbf::WorkArea* a = nullptr;
        try {
          a = &open_shared();
        } catch (const dbf::DbfError& e) {
          if (e.os_code() != dbf::kSharingViolation) return 2;
          ::usleep(200);
          continue;
        }
        a->order_list_add(dir.file("mov.cdx"));
        if (!a->append_blank()) return 3;
        a->put(0, Value::num(p, 3, 0));
        a->put(1, Value::num(acked + 1, 6, 0));
        a->put(3, Value::memo("proceso " + std::to_string(p)));
        dbf::workareas().close_all();
        ++acked;
      }
      std::ofstream(dir.file("acked" + std::to_string(p))) << acked;
      return 0;
    }));
  struct Stopper {
    const std::string& stop;
    std::vector<pid_t>& kids;
    ~Stopper() {
      std::ofstream(stop) << "";
      for (pid_t k : kids) ::waitpid(k, nullptr, 0);
    }
  } stopper{stop, kids};
  // The writers are at it before the PACK asks.
  for (int tries = 0; tries < 5000 && dbf::Table::open(dir.file("mov.dbf"), true, true)->refresh_count() < kSeeded + 50;
       ++tries)
    ::usleep(1000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool packed = false;
  {
    dbf::TableTurn turn(dir.file("mov.dbf"));
    ASSERT_TRUE(turn.held());
    while (!packed && std::chrono::steady_clock::now() < deadline) {
      try {
        dbf::OpenOptions opt;
        opt.shared = false;
        dbf::WorkArea& a = dbf::workareas().open(dir.file("mov.dbf"), "", opt);
        a.order_list_add(dir.file("mov.cdx"));
        a.pack();
        dbf::workareas().close_all();
        packed = true;
      } catch (const dbf::DbfError& e) {
        ASSERT_EQ(e.os_code(), dbf::kSharingViolation) << e.what();
        ::usleep(1000);
      }
    }
  }
  ASSERT_TRUE(packed) << "the PACK was not served within 10 s";
  // The writers go on after it.
  const uint32_t after_pack = dbf::Table::open(dir.file("mov.dbf"), true, true)->refresh_count();
  for (int tries = 0; tries < 5000 && dbf::Table::open(dir.file("mov.dbf"), true, true)->refresh_count() < after_pack + 20;
       ++tries)
    ::usleep(1000);
  std::ofstream(stop) << "";
  for (pid_t k : kids) EXPECT_EQ(wait_for(k), 0);
  kids.clear();

  std::map<int, int> acked;
  for (int p = 1; p <= kWriters; ++p) std::ifstream(dir.file("acked" + std::to_string(p))) >> acked[p];
  std::set<std::pair<int, int>> seen;
  dbf::WorkArea& a = open_shared();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const int p = static_cast<int>(a.get(0).n()), s = static_cast<int>(a.get(1).n());
    EXPECT_FALSE(a.deleted());
    EXPECT_TRUE(seen.insert({p, s}).second) << "dos veces " << p << "/" << s;
  }
  size_t want = 0;
  for (int i = 1; i <= kSeeded; ++i) {
    if (i % 3 == 0) continue;
    EXPECT_EQ(seen.count({0, i}), 1u) << i;
    ++want;
  }
  for (const auto& [p, n] : acked) {
    EXPECT_GT(n, 0) << p;
    for (int s = 1; s <= n; ++s) EXPECT_EQ(seen.count({p, s}), 1u) << p << "/" << s;
    want += static_cast<size_t>(n);
  }
  EXPECT_EQ(seen.size(), want);
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dir.file("mov.dbf"), {dir.file("mov.cdx")}), std::vector<std::string>{});
}

TEST_F(MultiProcess, ProcessKilledWhileWritingLeavesReadableFiles) {
  const KeepDiskSync keep_disk_sync;
  make();
  pid_t kid = spawn([&] {
    dbf::WorkArea& a = open_shared();
    for (int i = 1;; ++i) {
      if (!a.append_blank()) continue;
      a.put(1, Value::num(i % 1000000, 6, 0));
      a.put(3, Value::memo(std::string(static_cast<size_t>(50 + i % 300), static_cast<char>('a' + i % 26))));
      a.commit();
    }
    return 0;
  });
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{kid};
  // Let it write for a while, then kill it without warning.
  for (int tries = 0; tries < 2000; ++tries) {
    auto t = dbf::Table::open(dir.file("mov.dbf"), true, true);
    if (t->refresh_count() > 300) break;
    ::usleep(1000);
  }
  ::kill(kid, SIGKILL);
  ::waitpid(kid, nullptr, 0);
  reaper.pid = 0;
  dbf::WorkArea& a = open_shared();
  uint32_t n = a.record_count();
  EXPECT_GT(n, 300u);
  uint32_t read = 0;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    std::string memo = a.get(3).s();
    // Only the very last record may have lost its memo (killed between the
    // record and its memo being written).
    if (a.recno() < n) {
      int i = static_cast<int>(a.get(1).n());
      EXPECT_EQ(memo, std::string(static_cast<size_t>(50 + i % 300), static_cast<char>('a' + i % 26))) << a.recno();
    }
    ++read;
  }
  EXPECT_EQ(read, n);
  // And the table still takes appends.
  EXPECT_TRUE(a.append_blank());
}

TEST_F(MultiProcess, AWriterKilledBetweenARecordAndItsKeysIsRepairedByTheNextWriter) {
  const KeepDiskSync keep_disk_sync;
  // Killed after appending record 6 and before its keys; killed after
  // writing record 3's new SEQ and before moving its key. The next writer
  // appends or updates, and the tags match the table again.
  for (bool append : {true, false}) {
    SCOPED_TRACE(append ? "alta" : "cambio");
    dbf::workareas().close_all();
    make();
    {
      dbf::WorkArea& a = open_shared();
      a.order_create(dir.file("mov.cdx"), "SEQ", "SEQ", "", false);
      a.order_create(dir.file("mov.cdx"), "VIVOS", "PROC", "!DELETED()", false);
      dbf::workareas().close_all();
    }
    const std::vector<std::string> bag = {dir.file("mov.cdx")};
    pid_t kid = spawn([&] {
      dbf::WorkArea& a = open_shared();
      a.order_list_add(dir.file("mov.cdx"));
      for (int i = 1; i <= 5; ++i) {
        if (!a.append_blank()) return 2;
        a.put(1, Value::num(i, 6, 0));
        a.commit();
      }
      a.unlock_all();
      engine_faults().keys = [] { ::raise(SIGKILL); };
      if (append) {
        // The new record's keys go in at its flush.
        EXPECT_TRUE(a.append_blank());
        a.put(1, Value::num(6, 6, 0));
        a.commit();
      } else {
        a.go_to(3);
        if (!a.lock_record()) return 2;
        a.put(1, Value::num(33, 6, 0));
        a.delete_record();
      }
      return 0;
    });
    EXPECT_EQ(wait_for(kid), -1);
    EXPECT_NE(dbf::check_table(dir.file("mov.dbf"), bag), std::vector<std::string>{});
    dbf::WorkArea& a = open_shared();
    a.order_list_add(dir.file("mov.cdx"));
    a.go_to(1);
    ASSERT_TRUE(a.lock_record());
    a.put(1, Value::num(11, 6, 0));
    a.commit();
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dir.file("mov.dbf"), bag), std::vector<std::string>{});
  }
}

}  // namespace
