// A writer stopped at any write of an append, an update, a delete or a
// reindex (killed, or failing as on a full disk) leaves a table and bag that check
// clean once the next writer has taken the lock, holding the state from
// before the operation or the one after it; random kills of two writers
// appending and updating lose no acknowledged record and duplicate none.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "dbf/cdx_check.h"
#include "dbf/cdx_file.h"
#include "dbf/cdx_journal.h"
#include "dbf/lock_scheme.h"
#include "dbf/os_file.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/work_files.h"
#include "dbf_test_util.h"
#include "xbase/file_lock.h"
#include "keep_disk_sync.h"
#include "engine_faults.h"

namespace {

using xb::Value;
namespace fs = std::filesystem;

constexpr int kSeedRows = 40;

std::string code_of(char who, int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%c%06d", who, i);
  return b;
}

// Follows the bag's commits through the writes: each starts and ends with
// a write of the bag header, its pages come between.
struct CommitWatch {
  std::string bag;
  bool inside = false;
  int commits = 0, pages = 0, widest = 0, widest_commit = 0;
  // True for the write of a page (not the header) of the bag.
  bool see(const std::string& path, uint64_t off) {
    if (path != bag) return false;
    if (off < dbf::cdx::kHeaderSize) {
      inside = !inside;
      if (inside) ++commits, pages = 0;
      return false;
    }
    if (++pages > widest) widest = pages, widest_commit = commits;
    return true;
  }
};

class CrashConsistency : public dbftest::EngineTest {
 protected:
  const KeepDiskSync keep_disk_sync_;
  std::string dbf() const { return dir.file("mov.dbf"); }
  std::string cdx() const { return dir.file("mov.cdx"); }
  std::vector<std::string> bag() const { return {cdx()}; }

  // Two tags: the code, and the amount of the records not deleted. The
  // table grows until the next "alta" splits a page: that commit writes
  // several pages that must reach the bag together.
  void make();
  void append_row(dbf::WorkArea& a, int i) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(code_of('S', i)));
    a.put(1, Value::num(i * 7 % 50, 10, 0));
    a.commit();
  }
  // The table afresh with both tags and rows 1 to `n`, written and closed.
  void make_rows(int n, bool shared = true) {
    dbf::workareas().close_all();
    fs::remove(cdx());
    dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
    dbf::WorkArea& a = open_as(shared);
    a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
    a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
    for (int i = 1; i <= n; ++i) append_row(a, i);
    dbf::workareas().close_all();
  }
  int rows = 0;
  int split_commit = 0;  // which bag commit of "alta" splits a page
  int split_pages = 0;   // and how many pages it writes
  dbf::WorkArea& open() { return open_as(true); }
  // Shared or exclusive (or only for reading), with the bag when it
  // exists, ordered by code.
  dbf::WorkArea& open_as(bool shared, bool read_only = false) {
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = shared;
    opt.read_only = read_only;
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
    if (fs::exists(cdx())) a.order_list_add(cdx());
    a.set_order(1);
    return a;
  }
  // Another open beside one this process has (its own open file
  // descriptions, as another process's), with the bag, ordered by code.
  dbf::WorkArea& open_other() {
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "OTRO", opt);
    a.order_list_add(cdx());
    a.set_order(1);
    return a;
  }
  // A writer died inside a commit: its journal is whole and names the odd
  // counter the commit left; the next writer undoes it and the files check
  // clean. Closes every area.
  void expect_dead_commit_undone() {
    std::optional<dbf::cdx::JournalImage> j = dbf::cdx::read_journal(cdx());
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->counter % 2, 1u);
    dbf::workareas().close_all();
    touch_keys();
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  }
  // Everything a reader sees: the records and both tags in order.
  std::string state() {
    std::ostringstream out;
    dbf::dump_records(dbf(), out);
    dbf::dump_order(dbf(), cdx(), "CODIGO", out);
    dbf::dump_order(dbf(), cdx(), "MONTO", out);
    return out.str();
  }
  // The files as they stand, kept to restore() between cases.
  std::string save_base() {
    const std::string base = dir.file("base");
    save(base);
    return base;
  }
  std::string make_and_save() {
    make();
    return save_base();
  }
  void save(const std::string& to) {
    fs::copy_file(dbf(), to + ".dbf", fs::copy_options::overwrite_existing);
    fs::copy_file(cdx(), to + ".cdx", fs::copy_options::overwrite_existing);
  }
  void restore(const std::string& from) {
    fs::remove(dbf::cdx::journal_path(cdx()));
    fs::copy_file(from + ".dbf", dbf(), fs::copy_options::overwrite_existing);
    fs::copy_file(from + ".cdx", cdx(), fs::copy_options::overwrite_existing);
  }
  // Every record not deleted is found under its code, at its number (the
  // area's first ordered read repairs what a dead writer left marked);
  // closes every area.
  static void every_record_found_under_its_key(dbf::WorkArea& a) {
    a.go_top();  // an ordered read, should there be no record to seek
    const uint32_t n = a.record_count();
    for (uint32_t r = 1; r <= n; ++r) {
      a.set_order(0);
      a.go_to(r);
      if (a.deleted()) continue;  // hidden from seeks under SET DELETED
      Value code = a.get(0);
      a.set_order(1);
      EXPECT_TRUE(a.seek(code, false)) << r;
      EXPECT_EQ(a.recno(), r);
    }
    dbf::workareas().close_all();
  }
  // Walks each tag of `a` from the top and from the bottom: each walk
  // visits every record the tag's FOR admits (all for CODIGO, those not
  // deleted for MONTO) once, in the order of the keys the records hold,
  // as read from the table itself. Closes every area.
  void every_record_walked(dbf::WorkArea& a) {
    struct Row {
      std::string code;
      double amount;
      bool deleted;
    };
    std::map<uint32_t, Row> rows;
    a.set_order(0);
    for (a.go_top(); !a.eof(); a.skip(1)) rows[a.recno()] = {a.get(0).s(), a.get(1).n(), a.deleted()};
    for (int order = 1; order <= 2; ++order) {
      SCOPED_TRACE(order == 1 ? "CODIGO" : "MONTO");
      a.set_order(order);
      std::vector<uint32_t> want;
      for (const auto& [r, row] : rows)
        if (order == 1 || !row.deleted) want.push_back(r);
      auto before = [&](uint32_t x, uint32_t y) {
        const Row &rx = rows[x], &ry = rows[y];
        if (order == 1 && rx.code != ry.code) return rx.code < ry.code;
        if (order == 2 && rx.amount != ry.amount) return rx.amount < ry.amount;
        return x < y;
      };
      std::sort(want.begin(), want.end(), before);
      std::vector<uint32_t> forward, backward;
      for (a.go_top(); !a.eof() && forward.size() <= rows.size(); a.skip(1)) forward.push_back(a.recno());
      for (a.go_bottom(); !a.bof() && backward.size() <= rows.size(); a.skip(-1)) backward.push_back(a.recno());
      std::reverse(backward.begin(), backward.end());
      EXPECT_EQ(forward, want);
      EXPECT_EQ(backward, want);
      EXPECT_EQ(a.key_count(), want.size());
    }
    dbf::workareas().close_all();
  }
  // A keyed write (so the next-writer repair runs) that leaves the
  // records as they were.
  void touch_keys() {
    dbf::WorkArea& a = open();
    a.go_to(1);
    ASSERT_TRUE(a.lock_record());
    Value was = a.get(1);
    a.put(1, Value::num(99999, 10, 0));
    a.commit();
    a.put(1, was);
    a.commit();
    dbf::workareas().close_all();
  }
  // After a kill or a failed write: the next writer's first keyed write
  // finishes whatever was left (this one changes a key and puts it back),
  // the table is in one of the states the operation allows, checks clean,
  // and takes another append.
  void expect_repaired_and_writable(const std::set<std::string>& allowed) {
    touch_keys();
    EXPECT_EQ(allowed.count(state()), 1u);
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    write_on();
  }
  // Appends one more record and checks the files.
  void write_on() {
    dbf::WorkArea& a = open();
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str("SIGUE"));
    a.commit();
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  }
  // Runs `op` with its k-th write failing as on a full disk: the failure
  // is reported (the date stamp at close aside). The area stays open.
  template <class Op>
  static void run_with_full_disk_at(const Op& op, dbf::WorkArea& a, int k) {
    int seen = 0;
    engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) { return ++seen == k ? ENOSPC : 0; };
    std::string error;
    try {
      op.run(a);
    } catch (const std::exception& e) {
      error = e.what();
    }
    engine_faults().write_fault = nullptr;
    EXPECT_NE(error.find("no queda espacio en el disco"), std::string::npos) << error;
  }
  // The same, then every area closes.
  template <class Op>
  static void expect_full_disk_reported(const Op& op, dbf::WorkArea& a, int k) {
    run_with_full_disk_at(op, a, k);
    dbf::workareas().close_all();
  }
  // Appends row `i` through `a` in a child process killed at the first
  // page its commit writes to the bag; returns how the child ended.
  int append_row_killed_at_its_first_page(dbf::WorkArea& a, int i) {
    return in_child([&] {
      CommitWatch w{cdx()};
      engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t) {
        if (w.see(path, off)) ::raise(SIGKILL);
        return 0;
      };
      append_row(a, i);
      return 0;
    });
  }
  // Runs `op` on the area `open_area` gives, in a child process killed at
  // the op's k-th write; returns how the child ended.
  template <class Op, class Open>
  static int run_killed_at_write(const Op& op, Open open_area, int k) {
    return in_child([&] {
      dbf::WorkArea& a = open_area();
      int seen = 0;
      engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) {
        if (++seen == k) ::raise(SIGKILL);
        return 0;
      };
      return op.run(a) ? 0 : 2;
    });
  }
  template <class Op>
  std::set<std::string> states_of(const Op& op, const std::string& base) {
    std::set<std::string> out;
    restore(base);
    out.insert(state());
    op.run(open());
    dbf::workareas().close_all();
    out.insert(state());
    if (op.first_step) {
      restore(base);
      op.first_step(open());
      dbf::workareas().close_all();
      out.insert(state());
    }
    return out;
  }
  template <class F>
  static int in_child(F body) {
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
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFSIGNALED(st) ? -WTERMSIG(st) : WEXITSTATUS(st);
  }
};

// A named piece of work on an open area, for the tables of cases that
// need no lock answer.
struct Work {
  const char* name;
  void (*run)(dbf::WorkArea&);
};

struct Operation {
  const char* name;
  // Runs on an open area; false when a lock was refused.
  bool (*run)(dbf::WorkArea&);
  // Its first step alone, when it has two that each reach the files (an
  // append of a blank record, then its fields).
  bool (*first_step)(dbf::WorkArea&) = nullptr;
};

// Three appends under the file lock, still held.
bool held_appends(dbf::WorkArea& a) {
  if (!a.lock_file()) return false;
  for (int i = 1; i <= 3; ++i) {
    if (!a.append_blank(false)) return false;
    a.put(0, Value::str(code_of('F', i)));
    a.put(1, Value::num(i * 11, 10, 0));
  }
  return true;
}

const Operation kOperations[] = {
    {"alta",
     [](dbf::WorkArea& a) {
       if (!a.append_blank()) return false;
       a.put(0, Value::str("NUEVO01"));
       a.put(1, Value::num(3, 10, 0));
       a.commit();
       return true;
     },
     [](dbf::WorkArea& a) {
       if (!a.append_blank()) return false;
       a.commit();
       return true;
     }},
    {"cambio",
     [](dbf::WorkArea& a) {
       a.go_to(5);
       if (!a.lock_record()) return false;
       a.put(0, Value::str("CAMBIO05"));
       a.put(1, Value::num(49, 10, 0));
       a.commit();
       return true;
     }},
    {"borrado",
     [](dbf::WorkArea& a) {
       a.go_to(9);
       if (!a.lock_record()) return false;
       a.delete_record();
       a.commit();
       return true;
     }},
    {"retirada",  // the last record taken back, as a failed multi-file append does
     [](dbf::WorkArea& a) { return a.lock_file() && a.drop_last_record(a.record_count()); }},
    {"reindexado",
     [](dbf::WorkArea& a) {
       a.reindex();
       return true;
     }},
    {"altas bajo bloqueo del archivo",  // held back, written once at the unlock
     [](dbf::WorkArea& a) {
       if (!held_appends(a)) return false;
       a.go_to(2);  // a record on disk changes too: the held ones go first
       a.put(0, Value::str("CAMBIO02"));
       a.unlock_all();
       return true;
     },
     [](dbf::WorkArea& a) {
       if (!held_appends(a)) return false;
       a.unlock_all();
       return true;
     }},
};

void CrashConsistency::make() {
  dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
  {
    dbf::WorkArea& a = open();
    a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
    a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
    for (rows = 1; rows <= kSeedRows; ++rows) append_row(a, rows);
    dbf::workareas().close_all();
  }
  const std::string trial = dir.file("trial");
  for (--rows; rows < 5000; ++rows) {
    save(trial);
    CommitWatch w{cdx()};
    engine_faults().write_fault = [&w](const std::string& path, uint64_t off, size_t) {
      w.see(path, off);
      return 0;
    };
    kOperations[0].run(open());
    engine_faults().write_fault = nullptr;
    dbf::workareas().close_all();
    restore(trial);
    if (w.widest >= 3) {
      split_commit = w.widest_commit;
      split_pages = w.widest;
      return;
    }
    append_row(open(), rows + 1);
    dbf::workareas().close_all();
  }
  FAIL() << "ninguna alta divide una página";
}

// Counts the writes an operation makes to the table, the bag and the
// journal.
// The writes `body` makes.
template <class F>
int count_writes(F body) {
  int n = 0;
  engine_faults().write_fault = [&n](const std::string&, uint64_t, size_t) {
    ++n;
    return 0;
  };
  body();
  engine_faults().write_fault = nullptr;
  return n;
}

int writes_of(const Operation& op, dbf::WorkArea& a) {
  bool ok = false;
  const int n = count_writes([&] { ok = op.run(a); });
  return ok ? n : -1;
}

TEST_F(CrashConsistency, AWriterKilledAtAnyWriteLeavesFilesTheNextWriterFindsWhole) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    const std::set<std::string> allowed = states_of(op, base);
    restore(base);
    int total = writes_of(op, open());
    dbf::workareas().close_all();
    ASSERT_GT(total, 3);
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("muere en la escritura " + std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      ASSERT_EQ(run_killed_at_write(op, [&]() -> dbf::WorkArea& { return open(); }, k), -SIGKILL);
      // A read-only open cannot repair: its walks read around the marks.
      every_record_walked(open_as(true, true));
      expect_repaired_and_writable(allowed);
    }
  }
}

TEST_F(CrashConsistency, AReaderFindsTheBagWholeAfterAWriterDiedInsideACommit) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make();
  const std::string before_state = state();
  // Dies before the last page of the commit that splits a page reaches
  // the file (the hook runs before each write): the journal and the odd
  // counter are there, the tree is half new.
  int rc = in_child([&] {
    dbf::WorkArea& a = open();
    CommitWatch w{cdx()};
    engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t) {
      if (w.see(path, off) && w.commits == split_commit && w.pages == split_pages) ::raise(SIGKILL);
      return 0;
    };
    return kOperations[0].run(a) ? 0 : 2;
  });
  ASSERT_EQ(rc, -SIGKILL);
  ASSERT_TRUE(dbf::cdx::read_journal(cdx()).has_value());
  // A read-only reader (the checker) puts the old pages back before it
  // reads: the bag is well formed, with no page left over; the record
  // itself waits for the next writer's repair of its keys.
  {
    dbf::IndexCheck c = dbf::check_index_file(cdx());
    EXPECT_EQ(c.problems, std::vector<std::string>{});
    EXPECT_EQ(c.notes, std::vector<std::string>{});
    EXPECT_GE(c.tag_counts["CODIGO"], static_cast<uint64_t>(rows));
  }
  {
    dbf::WorkArea& a = open();
    a.go_to(1);
    ASSERT_TRUE(a.lock_record());
    a.put(1, Value::num(1, 10, 0));
    a.commit();
    dbf::workareas().close_all();
  }
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  EXPECT_NE(state(), before_state);
  // The last process to close the bag removes the journal.
  EXPECT_FALSE(fs::exists(dbf::cdx::journal_path(cdx())));
}

TEST_F(CrashConsistency, AWriterKilledWhileWaitingForTheBagsLockIsFinishedByTheNextWriter) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make();
  int opened[2], go[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t kid = ::fork();
  if (kid == 0) {
    dbf::WorkArea& a = open();
    char c = 1;
    if (::write(opened[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
    EXPECT_TRUE(a.append_blank());  // waits for the bag's lock, held by this test
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(opened[0], &c, 1), 1);
  auto holder = dbf::open_index_bag(cdx(), false);
  auto hold = holder->hold(true);
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  // The child waits for the bag once its record is counted (the count
  // is written before the keys).
  {
    auto t = dbf::Table::open(dbf(), true, true);
    while (t->refresh_count() != static_cast<uint32_t>(rows + 1)) ::sched_yield();
  }
  ::kill(kid, SIGKILL);
  ::waitpid(kid, nullptr, 0);
  for (int fd : {opened[0], opened[1], go[0], go[1]}) ::close(fd);
  hold->commit();
  hold.reset();
  holder.reset();
  {
    dbf::WorkArea& a = open();
    a.go_to(1);
    ASSERT_TRUE(a.lock_record());
    a.put(1, Value::num(1, 10, 0));
    a.commit();
    dbf::workareas().close_all();
  }
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  // The record the child wrote before it waited is kept, with its keys.
  dbf::WorkArea& a = open();
  EXPECT_EQ(a.record_count(), static_cast<uint32_t>(rows + 1));
}

TEST_F(CrashConsistency, AFullDiskAtAnyWriteFailsTheOperationCleanlyAndWritingResumes) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  restore(base);
  const std::string before_state = state();
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    const std::set<std::string> allowed = states_of(op, base);
    restore(base);
    int total = writes_of(op, open());
    dbf::workareas().close_all();
    const std::string after_state = state();
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("falla la escritura " + std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      expect_full_disk_reported(op, open(), k);
      std::string now = state();
      EXPECT_EQ(allowed.count(now), 1u);
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      // Space is back: the operation goes through, and so does the next.
      if (now == before_state) {
        EXPECT_TRUE(op.run(open()));
        dbf::workareas().close_all();
        EXPECT_EQ(state(), after_state);
      }
      write_on();
    }
  }
}

// A disk that stays full once a write fails: the operation's undo fails
// too, so the files may hold its new contents, the old, or part of
// either. Whether the area closes before space is back or after, or first
// writes the record it stands on again, its writes and the next writer's
// leave every record under the keys of what the file holds.
// Every operation, on a shared open and on an exclusive one.
std::vector<std::pair<const Operation*, bool>> operations_both_ways() {
  std::vector<std::pair<const Operation*, bool>> out;
  for (bool shared : {true, false})
    for (const Operation& op : kOperations) out.emplace_back(&op, shared);
  return out;
}

// A power cut may leave a write of the table's header torn: whatever part
// of it reached the disk (torn here after each of its words, the process
// killed then), no record is left counted outside the marks that tell the
// next writer to set its keys.
TEST_F(CrashConsistency, AHeaderWriteTornAtAnyWordLeavesNoRecordCountedOutsideTheMarks) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  auto header_write = [this](const std::string& path, uint64_t off) { return path == dbf() && off < 32; };
  size_t torn = 0;
  for (const auto& [op, shared] : operations_both_ways()) {
    SCOPED_TRACE(op->name);
    SCOPED_TRACE(shared ? "compartida" : "exclusiva");
    // Each header write of the operation, and the bytes of it that reach
    // the disk.
    std::vector<std::pair<int, size_t>> tears;
    restore(base);
    {
      int n = 0;
      engine_faults().torn_write = [&](const std::string& path, uint64_t off, size_t len) {
        if (header_write(path, off)) {
          ++n;
          for (size_t keep = 4; keep < len; keep += 4) tears.emplace_back(n, keep);
        }
        return len;
      };
      op->run(open_as(shared));
      dbf::workareas().close_all();
      engine_faults().torn_write = nullptr;
    }
    for (const auto& [which, keep] : tears) {
      SCOPED_TRACE("escritura " + std::to_string(which) + " cortada tras " + std::to_string(keep) + " bytes");
      restore(base);
      const int rc = in_child([&, which = which, keep = keep] {
        dbf::WorkArea& a = open_as(shared);
        int n = 0;
        engine_faults().torn_write = [&](const std::string& path, uint64_t off, size_t len) {
          return header_write(path, off) && ++n == which ? keep : len;
        };
        op->run(a);
        dbf::workareas().close_all();
        return 0;
      });
      ASSERT_EQ(rc, -SIGKILL);
      every_record_found_under_its_key(open());
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      ++torn;
    }
  }
  RecordProperty("tears", static_cast<int>(torn));
}

TEST_F(CrashConsistency, ADiskThatStaysFullLeavesRecordsAndKeysThatAgreeOnceSpaceIsBack) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  enum class Then { CloseWhileFull, SpaceBackWhileClosing, CloseOnceSpaceIsBack, WriteAgainOnceSpaceIsBack };
  const std::pair<Then, const char*> thens[] = {{Then::CloseWhileFull, "se cierra con el disco lleno"},
                                                {Then::SpaceBackWhileClosing, "vuelve el espacio al cerrar"},
                                                {Then::CloseOnceSpaceIsBack, "se cierra con espacio"},
                                                {Then::WriteAgainOnceSpaceIsBack, "escribe otra vez con espacio"}};
  for (const auto& [op, shared] : operations_both_ways()) {
    SCOPED_TRACE(op->name);
    SCOPED_TRACE(shared ? "compartida" : "exclusiva");
    restore(base);
    const int total = writes_of(*op, open_as(shared));
    dbf::workareas().close_all();
    for (const auto& [then, then_name] : thens) {
      SCOPED_TRACE(then_name);
      for (int k = 1; k <= total; ++k) {
        SCOPED_TRACE("disco lleno desde la escritura " + std::to_string(k) + " de " + std::to_string(total));
        restore(base);
        int seen = 0;
        engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) { return ++seen >= k ? ENOSPC : 0; };
        dbf::WorkArea& a = open_as(shared);
        try {
          op->run(a);
        } catch (const std::exception&) {
        }
        bool close_failed = false;
        if (then == Then::SpaceBackWhileClosing) {
          // The close's first write fails, those after it go through.
          engine_faults().write_fault = [&close_failed](const std::string&, uint64_t, size_t) {
            return std::exchange(close_failed, true) ? 0 : ENOSPC;
          };
        } else if (then != Then::CloseWhileFull) {
          engine_faults().write_fault = nullptr;
        }
        try {
          if (then == Then::WriteAgainOnceSpaceIsBack && !a.eof() && a.table().record_locked(a.recno())) {
            a.put(1, Value::num(77, 10, 0));
            a.commit();
          }
          dbf::workareas().close_all();
        } catch (const std::exception&) {
          engine_faults().write_fault = nullptr;
          dbf::workareas().close_all();
        }
        engine_faults().write_fault = nullptr;
        every_record_found_under_its_key(open());
        write_on();
      }
    }
  }
}

TEST(CdxJournal, OnlyAWholeIntactJournalIsTaken) {
  dbf::cdx::JournalImage j;
  j.counter = 7;
  j.old_size = 4096;
  j.header[0] = 0x12;
  dbf::cdx::Page p{};
  p[3] = 0x44;
  j.pages.emplace_back(1024, p);
  j.pages.emplace_back(3584, p);
  const std::string good = dbf::cdx::encode_journal(j);
  auto back = dbf::cdx::decode_journal(good);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->counter, 7u);
  EXPECT_EQ(back->old_size, 4096u);
  ASSERT_EQ(back->pages.size(), 2u);
  EXPECT_EQ(back->pages[1].first, 3584u);
  EXPECT_EQ(back->pages[1].second[3], 0x44);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good, magic = good, grown = good;
  flipped[good.size() - 100] ^= 1;
  magic[0] = 'X';
  grown += std::string(516, '\0');
  dbf::cdx::JournalImage outside = j;
  outside.pages.emplace_back(4096, p);  // a page past the old end
  for (const Case& c : {Case{"vacío", ""}, Case{"cortado", good.substr(0, good.size() - 1)},
                        Case{"byte cambiado", flipped}, Case{"otra marca", magic},
                        Case{"página fuera", dbf::cdx::encode_journal(outside)}}) {
    EXPECT_FALSE(dbf::cdx::decode_journal(c.bytes).has_value()) << c.what;
  }
  // In a longer file (a write refused part way grew it) the journal is
  // the images its count names; what follows is not read.
  auto from_grown = dbf::cdx::decode_journal(grown);
  ASSERT_TRUE(from_grown.has_value());
  ASSERT_EQ(from_grown->pages.size(), 2u);
  EXPECT_EQ(from_grown->pages[1].second, back->pages[1].second);
  // A journal in the earlier form (its sum taken a byte at a time, FNV-1a
  // over everything after the 28 fixed bytes) left by a crash of an older
  // build is still taken, and still refused once changed.
  std::string older = good;
  older[5] = '1';
  uint32_t h = 2166136261u;
  for (size_t i = 28; i < older.size(); ++i) {
    h ^= static_cast<unsigned char>(older[i]);
    h *= 16777619u;
  }
  for (int i = 0; i < 4; ++i) older[24 + static_cast<size_t>(i)] = static_cast<char>((h >> (8 * i)) & 0xFF);
  auto from_older = dbf::cdx::decode_journal(older);
  ASSERT_TRUE(from_older.has_value());
  ASSERT_EQ(from_older->pages.size(), 2u);
  EXPECT_EQ(from_older->pages[1].second[3], 0x44);
  older[older.size() - 100] ^= 1;
  EXPECT_FALSE(dbf::cdx::decode_journal(older).has_value());
}

// A journal in a file with room for more images than the commit's ends
// them with a mark: what lies past it (left by longer commits) is no part
// of it, while the images and the mark themselves are summed. A journal of
// the second form (no mark, everything summed) from an earlier build is
// still taken.
TEST(CdxJournal, ImagesEndAtTheEndMarkTheRoomPastItIsIgnored) {
  dbf::cdx::Page header{}, p{};
  header[0] = 0x12;
  p[3] = 0x44;
  std::string j;
  dbf::cdx::start_journal(j, 9, 8192, header);
  dbf::cdx::add_journal_page(j, 1024, p.data());
  dbf::cdx::add_journal_page(j, 2048, p.data());
  dbf::cdx::finish_journal(j, 5);
  const size_t marked_end = j.size();  // the images and the mark
  dbf::cdx::pad_journal(j);
  ASSERT_EQ(j.size(), dbf::cdx::journal_bytes(5));
  auto back = dbf::cdx::decode_journal(j);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->counter, 9u);
  ASSERT_EQ(back->pages.size(), 2u);
  EXPECT_EQ(back->pages[1].first, 2048u);
  EXPECT_EQ(back->pages[1].second[3], 0x44);
  // What an earlier, longer commit left past the mark.
  std::string room = j;
  for (size_t i = marked_end; i < room.size(); ++i) room[i] = static_cast<char>(i * 7);
  auto with_room = dbf::cdx::decode_journal(room);
  ASSERT_TRUE(with_room.has_value());
  EXPECT_EQ(with_room->pages.size(), 2u);
  struct Case {
    const char* what;
    size_t at;
  };
  for (const Case& c : {Case{"marca cambiada", marked_end - 1}, Case{"imagen cambiada", marked_end - 100},
                        Case{"cabecera cambiada", 28 + 5}}) {
    std::string bad = j;
    bad[c.at] ^= 1;
    EXPECT_FALSE(dbf::cdx::decode_journal(bad).has_value()) << c.what;
  }
  EXPECT_FALSE(dbf::cdx::decode_journal(j.substr(0, marked_end)).has_value()) << "más corto que su archivo";
  // A commit that fills the file's room needs no mark; its bytes with the
  // second form's magic are that form's journal.
  dbf::cdx::start_journal(j, 9, 8192, header);
  dbf::cdx::add_journal_page(j, 1024, p.data());
  dbf::cdx::finish_journal(j, 1);
  ASSERT_EQ(j.size(), dbf::cdx::journal_bytes(1));
  std::string second = j;
  second[5] = '2';
  auto from_second = dbf::cdx::decode_journal(second);
  ASSERT_TRUE(from_second.has_value());
  EXPECT_EQ(from_second->pages.size(), 1u);
  second[second.size() - 1] ^= 1;
  EXPECT_FALSE(dbf::cdx::decode_journal(second).has_value());
}

// Two writers append codes (seeking each first, as the program does) and
// update amounts; each is killed at a random write, many times over. Every
// acknowledged code ends up in the table once and under its key, every
// amount is one that was written, and the files check clean.
TEST_F(CrashConsistency, WritersKilledAtRandomLoseNothingAcknowledged) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make();
  struct Writer {
    char who;
    int next = 1;  // the first code not yet acknowledged
  };
  Writer writers[2] = {{'A'}, {'B'}};
  std::set<std::string> acknowledged;
  std::map<std::string, std::set<long>> amounts;  // code -> the amounts it may hold
  std::mt19937 rng(20261214);
  const int rounds = 150;
  for (int round = 0; round < rounds; ++round) {
    int fds[2][2];
    pid_t kids[2];
    for (int w = 0; w < 2; ++w) {
      ASSERT_EQ(::pipe(fds[w]), 0);
      const int kill_at = std::uniform_int_distribution<int>(1, 250)(rng);
      const unsigned seed = rng();
      kids[w] = ::fork();
      if (kids[w] == 0) {
        ::close(fds[w][0]);
        FILE* out = ::fdopen(fds[w][1], "w");
        std::setvbuf(out, nullptr, _IONBF, 0);
        int seen = 0;
        engine_faults().write_fault = [&seen, kill_at](const std::string&, uint64_t, size_t) {
          if (++seen == kill_at) ::raise(SIGKILL);
          return 0;
        };
        std::mt19937 r(seed);
        try {
          dbf::WorkArea& a = open();
          for (int i = writers[w].next;; ) {
            if (r() % 3 == 0) {
              // Update an amount of some record.
              uint32_t n = a.record_count();
              a.go_to(1 + r() % n);
              std::string code = a.get(0).s();
              // Each writer updates its own codes only, so that its lines
              // tell the order of the updates of a record.
              if (code[0] != writers[w].who || !a.lock_record()) continue;
              long v = static_cast<long>(r() % 100000);
              std::fprintf(out, "I %s %ld\n", code.c_str(), v);
              a.put(1, Value::num(static_cast<double>(v), 10, 0));
              a.commit();
              a.unlock_all();
              std::fprintf(out, "U %s %ld\n", code.c_str(), v);
              continue;
            }
            std::string code = code_of(writers[w].who, i);
            a.set_order(1);
            if (!a.seek(Value::str(code), false)) {
              if (!a.append_blank()) continue;
              a.put(0, Value::str(code));
              a.put(1, Value::num(i, 10, 0));
              a.commit();
              a.unlock_all();
            }
            std::fprintf(out, "A %s %d\n", code.c_str(), i);
            ++i;
          }
        } catch (const std::exception& e) {
          std::fprintf(out, "E %s\n", e.what());
        }
        ::_exit(3);
      }
      ::close(fds[w][1]);
    }
    for (int w = 0; w < 2; ++w) {
      FILE* in = ::fdopen(fds[w][0], "r");
      char line[512];
      while (std::fgets(line, sizeof line, in)) {
        char kind = 0;
        char code[64] = {0};
        long v = 0;
        ASSERT_NE(line[0], 'E') << line;
        if (std::sscanf(line, "%c %63s %ld", &kind, code, &v) != 3) continue;
        // A code starts with the amount its number gives (it is written
        // together with the code).
        if (!amounts.count(code)) amounts[code] = {std::atol(code + 1)};
        if (kind == 'A') {
          acknowledged.insert(code);
          writers[w].next = std::max(writers[w].next, static_cast<int>(v) + 1);
        } else if (kind == 'I') {
          amounts[code].insert(v);
        } else if (kind == 'U') {
          amounts[code] = {v};
        }
      }
      std::fclose(in);
      int st = 0;
      ::waitpid(kids[w], &st, 0);
      ASSERT_TRUE(WIFSIGNALED(st)) << "round " << round;
    }
  }
  // One last writer goes on after the kills.
  {
    dbf::WorkArea& a = open();
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str("FIN"));
    a.commit();
    dbf::workareas().close_all();
  }
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  EXPECT_GT(acknowledged.size(), 50u);
  dbf::WorkArea& a = open();
  std::map<std::string, int> seen;
  for (a.set_order(0), a.go_top(); !a.eof(); a.skip(1)) {
    std::string code = a.get(0).s();
    while (!code.empty() && code.back() == ' ') code.pop_back();
    ++seen[code];
    auto it = amounts.find(code);
    if (it != amounts.end()) {
      EXPECT_TRUE(it->second.count(static_cast<long>(a.get(1).n()))) << code << " " << a.get(1).n();
    }
  }
  for (const std::string& code : acknowledged) {
    EXPECT_EQ(seen[code], 1) << code;
    a.set_order(1);
    EXPECT_TRUE(a.seek(Value::str(code), false)) << code;
  }
  for (auto& [code, n] : seen) {
    if (!code.empty()) {
      EXPECT_EQ(n, 1) << code;
    }
  }
}

// An exclusive open holds its bag's changed pages, its appended records and
// its changed records back until commit, unlock or close. Killed before it
// writes them, or at any write while it does, or after its bag took the new
// keys while its records had not reached the file, it leaves files whose
// next opener, shared or exclusive, repairs the records changed since the
// last write-back before its first ordered read: every record is found
// under its key and the files check clean.
TEST_F(CrashConsistency, AnExclusiveWriterKilledWithPagesHeldBackIsRepairedByItsNextOpener) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(30, false);
  const std::string base = save_base();
  const Work works[] = {
      // Appends (enough to split leaves), a changed key and a deletion,
      // none written to the bag until the commit.
      {"altas, un cambio y una baja",
       [](dbf::WorkArea& a) {
         for (int i = 1; i <= 60; ++i) {
           ASSERT_TRUE(a.append_blank());
           a.put(0, Value::str(code_of('X', i)));
           a.put(1, Value::num(i % 9, 10, 0));
         }
         a.go_to(3);
         a.put(0, Value::str("CAMBIO03"));
         a.go_to(7);
         a.delete_record();
       }},
      // Only existing records: new keys in both tags and deletions, held in
      // the table's blocks and written in runs at the commit.
      {"cambios y bajas de registros existentes",
       [](dbf::WorkArea& a) {
         for (uint32_t r = 2; r <= 30; r += 2) {
           a.go_to(r);
           if (r % 6 == 0) {
             a.delete_record();
             continue;
           }
           a.put(0, Value::str(code_of('Y', static_cast<int>(r))));
           a.put(1, Value::num(r % 5 + 100, 10, 0));
         }
         a.go_to(1);
       }},
  };
  for (const Work& w : works) {
    SCOPED_TRACE(w.name);
    const auto work = w.run;
    int total = 0;
    {
      dbf::WorkArea& a = open_as(false);
      work(a);
      total = count_writes([&] { a.commit(); });
      dbf::workareas().close_all();
    }
    ASSERT_GT(total, 3);
    for (int k = 0; k <= total; ++k) {
      SCOPED_TRACE("muere en la escritura " + std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      int rc = in_child([&] {
        dbf::WorkArea& a = open_as(false);
        work(a);
        if (k == 0) ::raise(SIGKILL);  // nothing of the bag written yet
        int seen = 0;
        engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) {
          if (++seen == k) ::raise(SIGKILL);
          return 0;
        };
        a.commit();
        return 0;
      });
      ASSERT_EQ(rc, -SIGKILL);
      // A read-only open cannot repair the keys: its seeks and walks read
      // the records the writer left marked.
      every_record_found_under_its_key(open_as(true, true));
      every_record_walked(open_as(true, true));
      every_record_found_under_its_key(open_as(k % 2 == 1));
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    }
    {
      // The bag took the new keys but the table's records did not reach the
      // file (its old bytes stay, under a mark over every record): the next
      // opener sets the keys right with what the file holds.
      SCOPED_TRACE("claves escritas, registros retenidos");
      restore(base);
      work(open_as(false));
      dbf::workareas().close_all();
      fs::copy_file(base + ".dbf", dbf(), fs::copy_options::overwrite_existing);
      auto write_mark = [&](const char (&mark)[8]) {
        dbf::OsFile f;
        ASSERT_TRUE(f.open(dbf(), false));
        f.write_at(dbf::kKeysMarkOffset, mark, sizeof mark);
      };
      // Marked through the count, a read-only open finds each record by
      // reading it, and says once that a writable open repairs the keys.
      write_mark({1, 0, 0, 0, 30, 0, 0, 0});
      std::vector<std::string> notices;
      dbf::set_notice_handler([&](const std::string& text) { notices.push_back(text); });
      every_record_found_under_its_key(open_as(true, true));
      dbf::set_notice_handler(nullptr);
      ASSERT_EQ(notices.size(), 1u);  // once for the open, not per seek
      EXPECT_NE(notices[0].find(dbf()), std::string::npos) << notices[0];
      EXPECT_NE(notices[0].find("permiso de escritura"), std::string::npos) << notices[0];
      write_mark({1, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF'});
      ASSERT_FALSE(dbf::check_table(dbf(), bag()).empty());
      every_record_found_under_its_key(open_as(false));
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    }
  }
}

// A commit killed part way whose journal was damaged since cannot be
// undone: every open of the bag says so, naming the table and reindexing
// as the repair, and the tags created again in an exclusive open (the
// program's reindex) make the bag anew.
TEST_F(CrashConsistency, ABagWhoseCutCommitCannotBeUndoneIsMadeAnewByReindexing) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(40);
  const int rc = in_child([&] {
    dbf::WorkArea& a = open_as(false);
    for (int i = 41; i <= 400; ++i) {
      if (!a.append_blank()) return 1;
      a.put(0, Value::str(code_of('S', i)));
      a.put(1, Value::num(i * 7 % 50, 10, 0));
    }
    int bag_writes = 0;
    engine_faults().write_fault = [&](const std::string& path, uint64_t, size_t) {
      if (path == cdx() && ++bag_writes == 3) ::raise(SIGKILL);
      return 0;
    };
    a.commit();
    return 0;
  });
  ASSERT_EQ(rc, -SIGKILL);
  const std::string jp = dbf::cdx::journal_path(cdx());
  ASSERT_TRUE(fs::exists(jp));
  std::string journal = dbftest::slurp(jp);
  journal[journal.size() / 2] = static_cast<char>(journal[journal.size() / 2] ^ 0x55);
  dbftest::spit(jp, journal);
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "compartida" : "exclusiva");
    try {
      open_as(shared);
      ADD_FAILURE() << "the bag opened";
    } catch (const dbf::DbfError& e) {
      EXPECT_NE(std::string(e.what()).find(dbf()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("reindexe"), std::string::npos) << e.what();
    }
    dbf::workareas().close_all();
  }
  {
    dbf::OpenOptions opt;
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
    a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
    a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
    dbf::workareas().close_all();
  }
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  every_record_found_under_its_key(open());
}

// An exclusive open writes the index pages it holds back when the program
// commits, unlocks or closes the table, and clears the table's mark then;
// until that moment the bag on disk is untouched by its appends.
TEST_F(CrashConsistency, AnExclusiveOpenWritesItsHeldBackPagesAtCommitUnlockOrClose) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  auto bytes_of = [](const std::string& path) {
    dbf::OsFile f;
    EXPECT_TRUE(f.open(path, true));
    return f.read_at(0, static_cast<size_t>(f.size()));
  };
  struct Way {
    const char* name;
    void (*end)(dbf::WorkArea&);
  };
  const Way ways[] = {
      {"commit", [](dbf::WorkArea& a) { a.commit(); }},
      {"unlock", [](dbf::WorkArea& a) { a.unlock_all(); }},
      {"close", [](dbf::WorkArea&) { dbf::workareas().close_all(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    dbf::workareas().close_all();
    fs::remove(cdx());
    dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    {
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
      dbf::workareas().close_all();
    }
    const std::string before = bytes_of(cdx());
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
    a.order_list_add(cdx());
    for (int i = 1; i <= 20; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(code_of('E', i)));
    }
    // An ordered read sees the held-back keys.
    EXPECT_TRUE(a.seek(Value::str(code_of('E', 20)), false));
    EXPECT_EQ(a.recno(), 20u);
    EXPECT_EQ(bytes_of(cdx()), before);
    way.end(a);
    EXPECT_NE(bytes_of(cdx()), before);
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    EXPECT_EQ(dbf::Table::open(dbf(), true, true)->keys_mark(), 0u);
  }
}

// An exclusive open holds the changes and deletions of its existing records
// in its blocks: none reaches the file (only the mark over them) until the
// program commits, unlocks or closes the table; then each run of changed
// records, across blocks too, goes in one write, and another open reads
// them with their keys.
TEST_F(CrashConsistency, AnExclusiveOpenWritesItsChangedRecordsInRunsAtCommitUnlockOrClose) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  struct Way {
    const char* name;
    void (*end)(dbf::WorkArea&);
  };
  const Way ways[] = {
      {"commit", [](dbf::WorkArea& a) { a.commit(); }},
      {"unlock", [](dbf::WorkArea& a) { a.unlock_all(); }},
      {"close", [](dbf::WorkArea&) { dbf::workareas().close_all(); }},
  };
  constexpr uint32_t kRows = 3000;  // several kept blocks of records
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    dbf::workareas().close_all();
    fs::remove(cdx());
    dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
    {
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
      a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
      for (uint32_t i = 1; i <= kRows; ++i) {
        ASSERT_TRUE(a.append_blank());
        a.put(0, Value::str(code_of('R', static_cast<int>(i))));
        a.put(1, Value::num(i % 50, 10, 0));
      }
      dbf::workareas().close_all();
    }
    const std::string before = dbftest::slurp(dbf());
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
    a.order_list_add(cdx());
    a.set_order(1);
    const size_t header_length = a.table().header().header_length;
    ASSERT_GT(kRows, 2 * dbf::Table::kKeptBlockBytes / a.table().header().record_length);
    int record_writes = 0, header_writes = 0;
    engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t) {
      if (path == dbf()) ++(off >= header_length ? record_writes : header_writes);
      return 0;
    };
    // Record 2 gets a new code, every other one from 3 on is deleted.
    a.go_to(2);
    a.put(0, Value::str("NUEVO002"));
    for (uint32_t r = 3; r <= kRows; ++r) {
      a.go_to(r);
      a.delete_record();
    }
    a.go_to(1);
    EXPECT_EQ(record_writes, 0);
    EXPECT_LE(header_writes, 8);  // the mark, widened block by block
    EXPECT_EQ(dbftest::slurp(dbf()).substr(header_length), before.substr(header_length));
    // The open itself reads its changes: through its order and its records.
    EXPECT_TRUE(a.seek(Value::str("NUEVO002"), false));
    EXPECT_EQ(a.recno(), 2u);
    a.set_order(0);
    a.go_to(kRows);
    EXPECT_TRUE(a.deleted());
    way.end(a);
    engine_faults().write_fault = nullptr;
    EXPECT_EQ(record_writes, 1);  // records 2..kRows, one run
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    auto t = dbf::Table::open(dbf(), true, true);
    EXPECT_EQ(t->keys_mark(), 0u);
    std::string image;
    for (uint32_t r : {1u, 2u, 3u, kRows / 2, kRows}) {
      ASSERT_TRUE(t->read_record(r, image));
      EXPECT_EQ(image[0] == '*', r >= 3) << r;
      EXPECT_EQ(image.substr(1, 8), r == 2 ? std::string("NUEVO002") : code_of('R', static_cast<int>(r)) + " ") << r;
    }
  }
}

// A mark through the end of the table covers keys that a bag wrote for
// records that never reached the count (an exclusive writer that died
// before writing the records it held): the next opener drops them.
TEST_F(CrashConsistency, KeysOfRecordsThatNeverReachedTheCountAreDroppedByTheNextOpener) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  for (bool shared_opener : {false, true}) {
    SCOPED_TRACE(shared_opener ? "compartida" : "exclusiva");
    dbf::workareas().close_all();
    fs::remove(cdx());
    dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
    {
      dbf::OpenOptions opt;
      opt.new_area = true;
      opt.shared = false;
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
      for (int i = 1; i <= 8; ++i) append_row(a, i);
      dbf::workareas().close_all();
    }
    {
      // Records 6 to 8 lose the count that made them visible; the mark
      // from record 6 through the end stays.
      dbf::OsFile f;
      ASSERT_TRUE(f.open(dbf(), false));
      const char count[4] = {5, 0, 0, 0};
      f.write_at(dbf::kRecordCountOffset, count, 4);
      const char mark[8] = {6, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF'};
      f.write_at(dbf::kKeysMarkOffset, mark, 8);
    }
    ASSERT_NE(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    {
      dbf::OpenOptions opt;
      opt.new_area = true;
      opt.shared = shared_opener;
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_list_add(cdx());
      a.set_order(1);
      EXPECT_TRUE(a.seek(Value::str(code_of('S', 5)), false));
      EXPECT_FALSE(a.seek(Value::str(code_of('S', 7)), false));
      dbf::workareas().close_all();
    }
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  }
}

// A shared open that holds the file lock keeps its appends, and their keys,
// in memory: other processes see the table and its orders as they were
// until the unlock, which writes everything once; after it every record is
// under its key. A second hold after the first goes on from the new count.
TEST_F(CrashConsistency, AFileLockedWriterShowsOtherProcessesItsAppendsOnlyAfterTheUnlock) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make();
  const uint32_t before = static_cast<uint32_t>(rows);
  // In another process: the count, and whether each code is found where
  // it should be (true) or not at all (false).
  auto seen_elsewhere = [this](uint32_t count, const std::vector<std::pair<std::string, uint32_t>>& codes, bool found) {
    return in_child([&] {
      // Under another alias: the writer's area is still open in this copy.
      dbf::OpenOptions opt;
      opt.new_area = true;
      dbf::WorkArea& r = dbf::workareas().open(dbf(), "LECTOR", opt);
      r.order_list_add(cdx());
      r.set_order(1);
      if (r.record_count() != count) return 10;
      for (const auto& [code, recno] : codes) {
        if (r.seek(Value::str(code), false) != found) return 11;
        if (found && r.recno() != recno) return 12;
      }
      return dbf::check_table(dbf(), bag()).empty() ? 0 : 13;
    });
  };
  dbf::WorkArea& a = open();
  uint32_t count = before;
  for (int hold = 1; hold <= 2; ++hold) {
    SCOPED_TRACE("bloqueo " + std::to_string(hold));
    ASSERT_TRUE(a.lock_file());
    int writes = 0;
    engine_faults().write_fault = [&](const std::string& path, uint64_t, size_t) {
      if (path == dbf() || path == cdx()) ++writes;
      return 0;
    };
    std::vector<std::pair<std::string, uint32_t>> added;
    for (int i = 1; i <= 300; ++i) {
      ASSERT_TRUE(a.append_blank(false));
      added.emplace_back(code_of(static_cast<char>('F' + hold), i), a.recno());
      a.put(0, Value::str(added.back().first));
      a.put(1, Value::num(i % 13, 10, 0));
    }
    a.flush_record();
    engine_faults().write_fault = nullptr;
    EXPECT_EQ(writes, 0);
    // This process sees its own appends through the order.
    EXPECT_TRUE(a.seek(Value::str(added[150].first), false));
    EXPECT_EQ(a.recno(), added[150].second);
    EXPECT_EQ(seen_elsewhere(count, added, false), 0);
    EXPECT_EQ(seen_elsewhere(count, {{code_of('S', 1), 1}}, true), 0);
    a.unlock_all();
    count += 300;
    EXPECT_EQ(seen_elsewhere(count, added, true), 0);
    EXPECT_EQ(dbf::Table::open(dbf(), true, true)->keys_mark(), 0u);
  }
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
}

// A hold that outgrows its ceiling is written while it goes on: what
// another process reads right after that write checks clean, every counted
// record under its keys, though the appends are keyed only when filled.
TEST_F(CrashConsistency, AFileLockedHoldWrittenAtItsCeilingLeavesNoCountedRecordWithoutKeys) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make();
  dbf::WorkArea& a = open();
  ASSERT_TRUE(a.lock_file());
  // The count other processes read, from the file's header.
  auto reader = dbf::Table::open(dbf(), true, true);
  auto count_on_disk = [&reader] { return reader->refresh_count(); };
  const uint32_t before = count_on_disk();
  const uint32_t appends = (1u << 20) / a.table().header().record_length + 100;
  bool written = false;
  for (uint32_t i = 1; i <= appends && !written; ++i) {
    ASSERT_TRUE(a.append_blank(false));
    written = count_on_disk() != before;
    if (written) {
      // Checked at once, before the program fills the new record.
      EXPECT_EQ(in_child([&] { return dbf::check_table(dbf(), bag()).empty() ? 0 : 11; }), 0);
    }
    a.put(0, Value::str(code_of('H', static_cast<int>(i))));
    a.put(1, Value::num(i % 13, 10, 0));
  }
  EXPECT_TRUE(written);
  a.unlock_all();
  dbf::workareas().close_all();
  every_record_found_under_its_key(open());
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
}


// An exclusive open keys an appended record once, when it is flushed, from
// the contents the program gave it, whatever the program did with the
// record before it moved on; the tags then match the table.
TEST_F(CrashConsistency, AnExclusiveAppendIsKeyedWithWhatTheRecordHoldsWhenItIsFlushed) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  struct Case {
    const char* name;
    void (*fill)(dbf::WorkArea&);
    const char* code;  // the CODIGO key a seek must find on the record (nullptr: none)
    bool counted;      // the record is still in the table
  };
  const Case cases[] = {
      {"nada", [](dbf::WorkArea&) {}, "        ", true},
      {"valores", [](dbf::WorkArea& a) {
         a.put(0, Value::str("NUEVO"));
         a.put(1, Value::num(7, 10, 0));
       }, "NUEVO", true},
      {"lo mismo que en blanco", [](dbf::WorkArea& a) { a.put(0, Value::str("")); }, "        ", true},
      {"dos cambios", [](dbf::WorkArea& a) {
         a.put(0, Value::str("PRIMERO"));
         a.put(0, Value::str("SEGUNDO"));
       }, "SEGUNDO", true},
      {"borrado", [](dbf::WorkArea& a) {
         a.put(0, Value::str("BORRADO"));
         a.delete_record();
       }, nullptr, true},  // hidden from seeks; the check finds its keys
      {"retirado", [](dbf::WorkArea& a) {
         a.put(0, Value::str("RETIRADO"));
         ASSERT_TRUE(a.drop_last_record(a.recno()));
       }, nullptr, false},
  };
  struct Leave {
    const char* name;
    void (*run)(dbf::WorkArea&);
    uint32_t appends;  // records the step itself appends
  };
  const Leave leaves[] = {
      {"otra alta", [](dbf::WorkArea& a) { ASSERT_TRUE(a.append_blank()); }, 1},
      {"ir arriba", [](dbf::WorkArea& a) { a.go_top(); }, 0},
      {"contar claves", [](dbf::WorkArea& a) { a.key_count(); }, 0},
      {"commit", [](dbf::WorkArea& a) { a.commit(); }, 0},
      {"cerrar", [](dbf::WorkArea&) { dbf::workareas().close_all(); }, 0},
  };
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  for (const Case& c : cases)
    for (const Leave& leave : leaves) {
      SCOPED_TRACE(std::string(c.name) + ", " + leave.name);
      dbf::workareas().close_all();
      fs::remove(cdx());
      dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
      {
        dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
        a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
        a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
        for (int i = 1; i <= 5; ++i) append_row(a, i);
        ASSERT_TRUE(a.append_blank());
        c.fill(a);
        leave.run(a);
        dbf::workareas().close_all();
      }
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_list_add(cdx());
      a.set_order(1);
      const uint32_t appended = 6;
      EXPECT_EQ(a.record_count(), (c.counted ? appended : appended - 1) + leave.appends);
      if (c.code) {
        EXPECT_TRUE(a.seek(Value::str(c.code), false));
        EXPECT_EQ(a.recno(), appended);
      }
      // No key of the blank record it started as stays behind.
      if (c.code && std::string(c.code) != "        " && leave.appends == 0) {
        EXPECT_FALSE(a.seek(Value::str("        "), false));
      }
      dbf::workareas().close_all();
    }
}

// An exclusive writer killed after its appended records reached the file
// but before their keys reached the bag: the append's mark makes the next
// opener key them.
TEST_F(CrashConsistency, AnExclusiveWriterKilledBeforeAnAppendsKeysLeavesItForTheNextOpener) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  struct Kill {
    const char* name;
    bool records_written;  // the held records reached the file before the kill
  };
  for (const Kill& kill : {Kill{"con los registros escritos", true}, Kill{"con todo retenido", false}}) {
    SCOPED_TRACE(kill.name);
    dbf::workareas().close_all();
    fs::remove(cdx());
    dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    {
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
      a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
      for (int i = 1; i <= 5; ++i) append_row(a, i);
      dbf::workareas().close_all();
    }
    int rc = in_child([&] {
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_list_add(cdx());
      for (int i = 6; i <= 8; ++i) {
        if (!a.append_blank()) return 2;
        a.put(0, Value::str(code_of('K', i)));
        a.put(1, Value::num(i, 10, 0));
      }
      if (kill.records_written) a.table().write_tail();
      // The last record's keys go in at this flush: killed just before,
      // its contents (held in the table's block) written first or not.
      engine_faults().keys = [&a, &kill] {
        if (kill.records_written) a.table().write_tail();
        ::raise(SIGKILL);
      };
      a.go_top();
      return 0;
    });
    ASSERT_EQ(rc, -SIGKILL);
    EXPECT_EQ(dbf::check_table(dbf(), bag()) == std::vector<std::string>{}, !kill.records_written);
    for (bool shared : {false, true}) {
      SCOPED_TRACE(shared ? "compartida" : "exclusiva");
      opt.shared = shared;
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      a.order_list_add(cdx());
      a.set_order(1);
      EXPECT_EQ(a.record_count(), kill.records_written ? 8u : 5u);
      for (int i = 6; i <= 8; ++i) {
        EXPECT_EQ(a.seek(Value::str(code_of('K', i)), false), kill.records_written) << i;
        if (kill.records_written) {
          EXPECT_EQ(a.recno(), static_cast<uint32_t>(i));
        }
      }
      dbf::workareas().close_all();
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    }
    opt.shared = false;
  }
}


// Exclusive appends keyed at their flush, or changes and deletions of
// existing records held in the table's blocks, or a rebuild of its bag,
// refused by a full disk at any write of the commit that takes them to the
// files: the operation reports
// it, the table's mark leaves the keys for the next opener to set right,
// whose first ordered read finds the files holding the state from before
// or after and checking clean; the next appends go through.
TEST_F(CrashConsistency, AFullDiskUnderExclusiveAppendsFailsCleanlyAndWritingResumes) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  const Work works[] = {
      // Enough appends to split leaves of both tags, one of them left blank.
      {"altas",
       [](dbf::WorkArea& a) {
         for (int i = 1; i <= 40; ++i) {
           if (!a.append_blank()) throw std::runtime_error("sin alta");
           if (i == 20) continue;
           a.put(0, Value::str(code_of('F', i)));
           a.put(1, Value::num(i % 7, 10, 0));
         }
         a.commit();
       }},
      // Existing records changed and deleted: held in the table's blocks
      // until the commit writes them in runs.
      {"cambios y bajas de registros existentes",
       [](dbf::WorkArea& a) {
         for (uint32_t r = 3; r <= 40; r += 3) {
           a.go_to(r);
           if (r % 9 == 0) {
             a.delete_record();
             continue;
           }
           a.put(0, Value::str(code_of('G', static_cast<int>(r))));
           a.put(1, Value::num(r % 4 + 200, 10, 0));
         }
         a.commit();
       }},
      // A held change, then the bag rebuilt into its work file: refused
      // there, the old bag stays and the work file goes.
      {"cambio y reindexado",
       [](dbf::WorkArea& a) {
         a.go_to(6);
         a.put(0, Value::str(code_of('H', 6)));
         a.reindex();
       }},
  };
  for (const Work& w : works) {
    SCOPED_TRACE(w.name);
    restore(base);
    const std::string before_state = state();
    int total = 0;
    {
      dbf::WorkArea& a = open_as(false);
      total = count_writes([&] { w.run(a); });
      dbf::workareas().close_all();
    }
    const std::string after_state = state();
    ASSERT_GT(total, 3);
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("falla la escritura " + std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      std::string error;
      {
        dbf::WorkArea& a = open_as(false);
        int seen = 0;
        engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) { return ++seen == k ? ENOSPC : 0; };
        try {
          w.run(a);
        } catch (const std::exception& e) {
          error = e.what();
        }
        engine_faults().write_fault = nullptr;
        dbf::workareas().close_all();
      }
      EXPECT_NE(error.find("no queda espacio en el disco"), std::string::npos) << error;
      {
        dbf::WorkArea& a = open_as(false);
        a.go_top();
        dbf::workareas().close_all();
      }
      const std::string now = state();
      EXPECT_TRUE(now == before_state || now == after_state);
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      EXPECT_FALSE(fs::exists(dbf::cdx::CdxFile::work_path(cdx())));
      dbf::WorkArea& b = open_as(false);
      ASSERT_TRUE(b.append_blank());
      b.put(0, Value::str("SIGUE"));
      b.commit();
      EXPECT_TRUE(b.seek(Value::str("SIGUE"), false));
      dbf::workareas().close_all();
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    }
  }
}

// An exclusive open keeps its appended record in memory until a commit,
// an unlock or the close writes it. When that write fails the append has
// failed and was told so: nothing of it reaches the table afterwards, not
// at the close either (with the bag in the order list or without it).
TEST_F(CrashConsistency, AnExclusiveAppendWhoseWriteFailedLeavesNothingAtTheClose) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  const std::string before_state = state();
  struct Case {
    const char* name;
    bool with_bag;
    bool unlock;  // written by the unlock (as AREG does), else by a commit
  } cases[] = {{"con índice, commit", true, false}, {"sin índice, commit", false, false},
               {"sin índice, unlock", false, true}, {"con índice, unlock", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto open_exclusive = [&]() -> dbf::WorkArea& {
      dbf::OpenOptions opt;
      opt.new_area = true;
      opt.shared = false;
      dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
      if (c.with_bag) {
        a.order_list_add(cdx());
        a.set_order(1);
      }
      return a;
    };
    auto append = [&](dbf::WorkArea& a) {
      if (!a.append_blank()) throw std::runtime_error("sin alta");
      a.put(0, Value::str("NUEVO"));
      a.put(1, Value::num(7, 10, 0));
      if (c.unlock) a.unlock_all();
      else a.commit();
    };
    restore(base);
    // The date of the last change a commit stamps in the header is no
    // write of the append's.
    auto append_write = [](uint64_t offset, size_t len) { return !(offset == 1 && len == 3); };
    int total = 0;
    {
      dbf::WorkArea& a = open_exclusive();
      engine_faults().write_fault = [&total, append_write](const std::string&, uint64_t offset, size_t len) {
        total += append_write(offset, len);
        return 0;
      };
      append(a);
      engine_faults().write_fault = nullptr;
      dbf::workareas().close_all();
    }
    ASSERT_GT(total, 0);
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("falla la escritura " + std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      std::string error;
      {
        dbf::WorkArea& a = open_exclusive();
        int seen = 0;
        engine_faults().write_fault = [&seen, k, append_write](const std::string&, uint64_t offset, size_t len) {
          return append_write(offset, len) && ++seen == k ? ENOSPC : 0;
        };
        try {
          append(a);
        } catch (const std::exception& e) {
          error = e.what();
        }
        engine_faults().write_fault = nullptr;
        // The close, with the disk back, has nothing of the append to write.
        dbf::workareas().close_all();
      }
      EXPECT_NE(error.find("no queda espacio en el disco"), std::string::npos) << error;
      {
        dbf::WorkArea& a = open_as(false);
        a.go_top();
        dbf::workareas().close_all();
      }
      // Compared whole only when they differ: the dump is long.
      EXPECT_TRUE(state() == before_state) << "the failed append reached the table";
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      write_on();
    }
  }
}

// A keyed write of an exclusive open refused by a full disk at any of its
// writes, then, in the same open, an append whose fields are put after it:
// the repair the failure calls for keys every record as it stands, so the
// append's record ends under its own keys only, and every record under its.
TEST_F(CrashConsistency, AnExclusiveAppendAfterAFailedKeyedWriteIsKeyedOnlyByItsContents) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  const Work works[] = {
      {"cambio de clave de un registro existente",
       [](dbf::WorkArea& a) {
         a.go_to(7);
         a.put(0, Value::str(code_of('K', 7)));
         a.put(1, Value::num(321, 10, 0));
         a.commit();
       }},
      {"alta con sus campos",
       [](dbf::WorkArea& a) {
         if (!a.append_blank()) throw std::runtime_error("sin alta");
         a.put(0, Value::str(code_of('K', 1)));
         a.put(1, Value::num(123, 10, 0));
         a.commit();
       }},
      // The blank record is what the repair finds there: its keys are
      // right, and the next append's must not join them.
      {"dos altas, la segunda en blanco",
       [](dbf::WorkArea& a) {
         if (!a.append_blank()) throw std::runtime_error("sin alta");
         a.put(0, Value::str(code_of('K', 2)));
         if (!a.append_blank()) throw std::runtime_error("sin alta");
         a.commit();
       }},
      {"baja de un registro existente",
       [](dbf::WorkArea& a) {
         a.go_to(9);
         a.delete_record();
         a.commit();
       }},
  };
  for (const Work& w : works) {
    SCOPED_TRACE(w.name);
    int total = 0;
    {
      restore(base);
      dbf::WorkArea& a = open_as(false);
      total = count_writes([&] { w.run(a); });
      dbf::workareas().close_all();
    }
    ASSERT_GT(total, 1);
    // Odd cases read in order between the append and its fields: that
    // read keys the blank record, and the put moves its keys.
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("falla la escritura " + std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      dbf::WorkArea& a = open_as(false);
      run_with_full_disk_at(w, a, k);
      ASSERT_TRUE(a.append_blank());
      if (k % 2 == 1) {
        const uint32_t added = a.recno();
        EXPECT_TRUE(a.seek(Value::str(code_of('S', 1)), false));
        a.go_to(added);
      }
      a.put(0, Value::str("SIGUE"));
      a.put(1, Value::num(77, 10, 0));
      a.commit();
      dbf::workareas().close_all();
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      every_record_found_under_its_key(open_as(false));
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    }
  }
}


// An exclusive open journals the old contents of pages its earlier commits
// wrote from what it remembers of them instead of reading them back: a
// later commit killed at any write still leaves a bag the next opener
// finds whole, every record under its keys.
TEST_F(CrashConsistency, AnExclusiveCommitKilledAfterEarlierCommitsOfTheSameOpenIsUndoneWhole) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  // Three commits, each appending between the codes already there and
  // changing earlier records, so the last one rewrites pages the first
  // two wrote.
  auto rounds = [](dbf::WorkArea& a, int last_round, const std::function<void()>& before_last_commit) {
    for (int round = 1; round <= last_round; ++round) {
      for (int i = 1; i <= 25; ++i) {
        ASSERT_TRUE(a.append_blank());
        a.put(0, Value::str(code_of(static_cast<char>('A' + round), i * 3)));
        a.put(1, Value::num(i % 9, 10, 0));
      }
      a.go_to(static_cast<uint32_t>(round * 5));
      a.put(0, Value::str(code_of('Z', round)));
      a.go_to(static_cast<uint32_t>(round * 5 + 1));
      a.delete_record();
      if (round == last_round) before_last_commit();
      a.commit();
    }
  };
  int total = 0;
  {
    dbf::WorkArea& a = open_as(false);
    rounds(a, 3, [&total] {
      engine_faults().write_fault = [&total](const std::string&, uint64_t, size_t) {
        ++total;
        return 0;
      };
    });
    engine_faults().write_fault = nullptr;
    dbf::workareas().close_all();
  }
  ASSERT_GT(total, 3);
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("muere en la escritura " + std::to_string(k) + " de " + std::to_string(total));
    restore(base);
    int rc = in_child([&] {
      dbf::WorkArea& a = open_as(false);
      int seen = 0;
      rounds(a, 3, [&seen, k] {
        engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) {
          if (++seen == k) ::raise(SIGKILL);
          return 0;
        };
      });
      return 0;
    });
    ASSERT_EQ(rc, -SIGKILL);
    every_record_found_under_its_key(open_as(k % 2 == 1));
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  }
}



// An exclusive open writes a commit's neighbouring pages in one write, and
// rebuilds its bag into a work file renamed over the old one. Killed at
// any write of either (between two runs of pages, inside the work file,
// after the rename), it leaves files whose next opener, shared or
// exclusive, finds every record under its key, with no work file left.
TEST_F(CrashConsistency, AnExclusiveWriterKilledInsideACoalescedCommitOrARebuildLeavesWholeFiles) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  const std::string work = dbf::cdx::CdxFile::work_path(cdx());
  const std::string journal = dbf::cdx::journal_path(cdx());
  struct Case {
    const char* name;
    void (*run)(dbf::WorkArea&);
    // What the writes of a run must show for the case to test anything.
    bool (*shows)(int multi_page_writes, int work_writes, int journal_writes);
  };
  const Case cases[] = {
      // Codes before those there and after them: the first commit changes
      // pages across the bag and adds new ones side by side at its end; the
      // second moves two keys to the ends of the order, and rewrites,
      // unchanged, pages the first wrote that lie between those it changes.
      {"altas que cambian páginas vecinas",
       [](dbf::WorkArea& a) {
         for (int i = 1; i <= 120; ++i) {
           ASSERT_TRUE(a.append_blank());
           a.put(0, Value::str(code_of(i % 2 ? 'R' : 'T', i)));
           a.put(1, Value::num(i % 13, 10, 0));
         }
         a.commit();
         a.go_to(2);
         a.put(0, Value::str(code_of('A', 2)));
         a.go_to(a.record_count() - 1);
         a.put(0, Value::str(code_of('Z', 1)));
         a.commit();
       },
       [](int multi, int, int journal) { return multi >= 1 && journal >= 1; }},
      // The first commit of an open, with every page it changes read from
      // the file in whole 4K blocks: the pages read with them fill the
      // gaps between changed pages and go out again unchanged.
      {"cambios separados en la primera confirmación",
       [](dbf::WorkArea& a) {
         for (uint32_t r = 3; r <= a.record_count(); r += 7) {
           a.go_to(r);
           a.put(0, Value::str(code_of('M', static_cast<int>(r))));
         }
         a.commit();
       },
       [](int multi, int, int journal) { return multi >= 1 && journal >= 1; }},
      // A held change first: the rebuilt bag must carry it without a
      // journal.
      {"reindexado exclusivo",
       [](dbf::WorkArea& a) {
         a.go_to(4);
         a.put(0, Value::str("CAMBIO04"));
         a.reindex();
       },
       [](int, int work_writes, int journal) { return work_writes >= 2 && journal == 0; }},
      // The packed table replaces the old one before its bag is rebuilt:
      // killed in between, the new records must not be read through the
      // old bag's keys.
      {"PACK",
       [](dbf::WorkArea& a) {
         for (uint32_t r : {2u, 5u, 9u}) {
           a.go_to(r);
           a.delete_record();
         }
         a.pack();
       },
       [](int, int work_writes, int) { return work_writes >= 2; }},
      {"ZAP", [](dbf::WorkArea& a) { a.zap(); },
       [](int, int work_writes, int journal) { return work_writes >= 2 && journal == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restore(base);
    int total = 0, multi = 0, work_writes = 0, journal_writes = 0;
    {
      dbf::WorkArea& a = open_as(false);
      engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t len) {
        ++total;
        multi += path == cdx() && off >= dbf::cdx::kHeaderSize && len > dbf::cdx::kPageSize;
        work_writes += path == work;
        journal_writes += path == journal;
        return 0;
      };
      c.run(a);
      engine_faults().write_fault = nullptr;
      dbf::workareas().close_all();
    }
    ASSERT_TRUE(c.shows(multi, work_writes, journal_writes)) << multi << " " << work_writes << " " << journal_writes;
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("muere en la escritura " + std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      int rc = in_child([&] {
        dbf::WorkArea& a = open_as(false);
        int seen = 0;
        engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) {
          if (++seen == k) ::raise(SIGKILL);
          return 0;
        };
        c.run(a);
        return 0;
      });
      ASSERT_EQ(rc, -SIGKILL);
      every_record_found_under_its_key(open_as(k % 2 == 1));
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      EXPECT_FALSE(fs::exists(work));
    }
  }
}

// Killed after its work file was whole but before the rename, a rebuild
// leaves the old bag and a finished work file: the next opener keeps the
// old bag, removes the work file and reads on.
TEST_F(CrashConsistency, ARebuildKilledBeforeItsRenameLeavesTheOldBagInUse) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  const std::string work = dbf::cdx::CdxFile::work_path(cdx());
  const std::string before = state();
  {
    dbf::WorkArea& a = open_as(false);
    a.go_to(4);
    a.put(0, Value::str("CAMBIO04"));
    a.reindex();
    dbf::workareas().close_all();
  }
  ASSERT_FALSE(fs::exists(work));
  fs::copy_file(cdx(), work);  // a rebuilt bag of other records
  restore(base);
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "compartida" : "exclusiva");
    every_record_found_under_its_key(open_as(shared));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    fs::copy_file(cdx(), work);  // left again for the other kind of open
  }
}

// A read-only open cannot set keys right. After a PACK killed between the
// packed table's rename and its bag's rebuild, the bag's keys name other
// records: such an open reads every record instead, says once that a
// writable open repairs the indexes, and its seeks and walks meet every
// record under its own key.
TEST_F(CrashConsistency, AReadOnlyOpenReadsThroughTheOrdersOfAPackCutShort) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  struct {
    bool run(dbf::WorkArea& a) const {
      for (uint32_t r : {2u, 5u, 9u}) {
        a.go_to(r);
        a.delete_record();
      }
      a.pack();
      return true;
    }
  } pack;
  const int total = count_writes([&] { pack.run(open_as(false)); });
  dbf::workareas().close_all();
  int told = 0;
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("muere en la escritura " + std::to_string(k) + " de " + std::to_string(total));
    restore(base);
    ASSERT_EQ(run_killed_at_write(pack, [&]() -> dbf::WorkArea& { return open_as(false); }, k), -SIGKILL);
    std::vector<std::string> notices;
    dbf::set_notice_handler([&](const std::string& text) { notices.push_back(text); });
    every_record_found_under_its_key(open_as(true, true));
    every_record_walked(open_as(true, true));
    dbf::set_notice_handler(nullptr);
    if (!notices.empty()) {
      ++told;
      EXPECT_NE(notices[0].find("permiso de escritura"), std::string::npos) << notices[0];
    }
  }
  EXPECT_GT(told, 0);
}

// A shared open looks for the keys mark through a mapping of the table's
// header: a mark another process sets after that look began must still
// send the next ordered read to repair the record, and a table cut short
// under the mapping must not end the process.
// The appended mark as the table's header holds it.
uint32_t appended_mark_of(const std::string& path) {
  dbf::OsFile f;
  if (!f.open(path, true)) return ~0u;
  const std::string b = f.read_at(dbf::kAppendedMarkOffset, 4);
  uint32_t v = 0;
  for (size_t i = 0; i < b.size(); ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[i])) << (8 * i);
  return v;
}

// A shared append is counted at once and keyed at its flush. A writer
// killed after the count and before the keys, inside the keyed flush, or
// after the keys and before the appended mark moved on, leaves the record
// under the mark: whoever comes next (a writer's append or change, another
// process's ordered read, an exclusive opener) adds exactly its keys, and
// the tags check clean.
TEST_F(CrashConsistency, ASharedAppendKilledBeforeOrWhileItIsKeyedIsKeyedByWhoeverComesNext) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  struct Kill {
    const char* name;
    void (*arm)(const std::string& dbf_path);  // before the flush
    const char* code;  // the CODIGO the record holds afterwards
    // The flush comes from the next append (which keys the record and
    // appends under one header lock) rather than from a commit.
    bool by_next_append = false;
    uint32_t mark_left = 6;  // the appended mark the kill leaves
  };
  const Kill kills[] = {
      {"contado, sin claves", [](const std::string&) { ::raise(SIGKILL); }, "        "},
      {"dentro de la escritura con claves", [](const std::string&) { engine_faults().keys = [] { ::raise(SIGKILL); }; },
       "NUEVO"},
      {"con las claves, antes de mover la marca",
       [](const std::string& path) {
         engine_faults().write_fault = [path](const std::string& p, uint64_t off, size_t) {
           if (p == path && off == dbf::kAppendedMarkOffset) ::raise(SIGKILL);
           return 0;
         };
       },
       "NUEVO"},
      {"en la alta siguiente, dentro de la escritura con claves",
       [](const std::string&) { engine_faults().keys = [] { ::raise(SIGKILL); }; }, "NUEVO", true},
      {"en la alta siguiente, con la marca movida y sin contarla",
       [](const std::string& path) {
         engine_faults().write_fault = [path](const std::string& p, uint64_t off, size_t) {
           if (p == path && off == dbf::kRecordCountOffset) ::raise(SIGKILL);
           return 0;
         };
       },
       "NUEVO", true, 7},
  };
  struct Next {
    const char* name;
    std::function<void(const char* code)> run;  // `code`: the killed record's
  };
  const Next nexts[] = {
      {"otra alta", [this](const char*) { append_row(open(), 90); }},
      {"un cambio", [this](const char*) { touch_keys(); }},
      {"una búsqueda", [this](const char*) { open().seek(Value::str("NADA"), false); }},
      // A seek landing on an older record's whole key stands as it is; the
      // seek of the killed record's key has it keyed and finds it.
      {"una búsqueda de un registro anterior, luego la del nuevo",
       [this](const char* code) {
         dbf::WorkArea& a = open();
         EXPECT_TRUE(a.seek(Value::str(code_of('S', 2) + " "), false));
         EXPECT_EQ(a.recno(), 2u);
         EXPECT_TRUE(a.seek(Value::str(code), false));
         EXPECT_EQ(a.recno(), 6u);
       }},
      // Another process keys the killed record (and moves the mark on)
      // between the seek's first look, which missed it, and the seek's
      // settling, which then finds nothing left to settle: the seek looks
      // again and finds it.
      {"una búsqueda mientras otro proceso le pone las claves",
       [this](const char* code) {
         dbf::WorkArea& a = open();
         int hooked = 0;
         engine_faults().seek_settle = [&] {
           if (++hooked != 1) return;
           EXPECT_EQ(in_child([this] {
                       dbf::WorkArea& b = open_other();
                       append_row(b, 90);
                       return 0;
                     }),
                     0);
         };
         EXPECT_TRUE(a.seek(Value::str(code), false));
         engine_faults().seek_settle = nullptr;
         EXPECT_EQ(a.recno(), 6u);
       }},
      {"una apertura exclusiva", [this](const char*) { open_as(false).go_top(); }},
  };
  for (const Kill& kill : kills)
    for (const Next& next : nexts) {
      SCOPED_TRACE(std::string(kill.name) + ", " + next.name);
      make_rows(5);
      const int rc = in_child([&] {
        dbf::WorkArea& a = open();
        if (!a.append_blank()) return 2;
        a.put(0, Value::str("NUEVO"));
        a.put(1, Value::num(77, 10, 0));
        kill.arm(dbf());
        if (kill.by_next_append)
          EXPECT_TRUE(a.append_blank());
        else
          a.commit();
        return 0;
      });
      ASSERT_EQ(rc, -SIGKILL);
      EXPECT_EQ(appended_mark_of(dbf()), kill.mark_left);
      next.run(kill.code);
      dbf::workareas().close_all();
      EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
      EXPECT_EQ(appended_mark_of(dbf()), 0u);
      dbf::WorkArea& a = open();
      ASSERT_TRUE(a.seek(Value::str(kill.code), false));
      EXPECT_EQ(a.recno(), 6u);
      dbf::workareas().close_all();
    }
}

// Another program raises the count past the records the file holds while
// a shared writer has the table open: the writer's next change still goes
// in, its next append reports the damage and writes nothing past the data,
// and a later opener refuses the file.
TEST_F(CrashConsistency, ACountRaisedPastTheDataIsReportedByTheNextAppend) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  // Past the data within the file's last page, and pages past it.
  for (const uint32_t raised : {9u, 400000u}) {
    make_rows(5);
    dbf::WorkArea& a = open();
    a.go_to(2);
    ASSERT_TRUE(a.lock_record());
    {
      dbf::OsFile f;
      ASSERT_TRUE(f.open(dbf(), false));
      char count[4];
      for (int i = 0; i < 4; ++i) count[i] = static_cast<char>(raised >> (8 * i));
      f.write_at(dbf::kRecordCountOffset, count, 4);
    }
    const auto size = fs::file_size(dbf());
    a.put(1, Value::num(31, 10, 0));
    a.commit();
    a.unlock_all();
    std::string error;
    try {
      EXPECT_TRUE(a.append_blank());
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("dañado"), std::string::npos) << raised << ": " << error;
    EXPECT_EQ(fs::file_size(dbf()), size) << raised;
    dbf::workareas().close_all();
    error.clear();
    try {
      open();
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("truncado"), std::string::npos) << raised << ": " << error;
  }
}

// A process that keeps the bag open learns of other processes' commits
// from the change log in the bag header and forgets only the pages they
// overwrote; a log that no longer covers them all, or a commit undone,
// makes it read the bag afresh. Either way it then finds every record
// under both tags and writes on without harm to the bag.
TEST_F(CrashConsistency, AnOpenReaderFollowsOtherWritersCommitsAndWritesOn) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  struct Case {
    const char* name;
    int appends;        // records the other process appends, a commit each
    int killed_commit;  // 0, or the bag commit it dies in, at its first page
  };
  const Case cases[] = {
      {"una alta", 1, 0},
      {"altas que dividen páginas", 12, 0},
      {"más altas de las que cabe anotar", 80, 0},
      {"muerto dentro de un commit", 12, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_rows(30);
    dbf::WorkArea& reader = open();
    // Every page of both tags cached.
    for (int i = 1; i <= 30; ++i) ASSERT_TRUE(reader.seek(Value::str(code_of('S', i)), false));
    reader.set_order(2);
    reader.go_top();
    reader.go_bottom();
    reader.set_order(1);
    const int rc = in_child([&] {
      // Another process: the reader's area, forked with it, stays idle.
      dbf::WorkArea& a = open_other();
      CommitWatch w{cdx()};
      if (c.killed_commit)
        engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t) {
          if (w.see(path, off) && w.commits == c.killed_commit && w.pages == 1) ::raise(SIGKILL);
          return 0;
        };
      for (int i = 1; i <= c.appends; ++i) {
        if (!a.append_blank()) return 2;
        a.put(0, Value::str(code_of('O', i)));
        a.put(1, Value::num(100 + i, 10, 0));
        a.commit();
      }
      return 0;
    });
    ASSERT_EQ(rc, c.killed_commit ? -SIGKILL : 0);
    append_row(reader, 31);
    const uint32_t n = reader.record_count();
    for (uint32_t r = 1; r <= n; ++r) {
      reader.set_order(0);
      reader.go_to(r);
      const Value code = reader.get(0), amount = reader.get(1);
      if (c.killed_commit && r > 30 && code.s().rfind("O", 0) != 0) continue;
      reader.set_order(1);
      EXPECT_TRUE(reader.seek(code, false)) << r;
      EXPECT_EQ(reader.recno(), r);
      reader.set_order(2);
      EXPECT_TRUE(reader.seek(amount, false)) << r;
    }
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  }
}

// A writer that closes the bag removes the journal; another open that has
// written through it before writes its next commit to a journal under the
// bag's name again, so a kill inside that commit is still undone.
TEST_F(CrashConsistency, AJournalRemovedByAnotherClosingWriterIsWrittenAnewByTheNextCommit) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(3);
  dbf::WorkArea& stays = open();
  append_row(stays, 4);
  ASSERT_TRUE(fs::exists(dbf::cdx::journal_path(cdx())));
  {
    // Another open writes and closes.
    dbf::WorkArea& other = open_other();
    append_row(other, 5);
    dbf::workareas().close(other.number());
  }
  EXPECT_FALSE(fs::exists(dbf::cdx::journal_path(cdx())));
  ASSERT_EQ(append_row_killed_at_its_first_page(stays, 6), -SIGKILL);
  EXPECT_TRUE(fs::exists(dbf::cdx::journal_path(cdx())));
  dbf::workareas().close_all();
  touch_keys();
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  dbf::WorkArea& a = open();
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(a.seek(Value::str(code_of('S', i)), false)) << i;
}

// A shared append killed before its keys leaves its record under the
// appended mark. An exclusive opener keys it in the pages it holds back;
// when its bag then cannot be written (the disk full for new bytes, while
// the table's header is still rewritten in place) and it closes, the
// record must still be covered for the next writer, not left without keys.
TEST_F(CrashConsistency, AnAppendedRecordAnExclusiveOpenerKeyedButCouldNotWriteIsKeyedByTheNext) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(3);
  // Counted, then killed before its flush.
  ASSERT_EQ(in_child([&] {
              dbf::WorkArea& a = open();
              if (!a.append_blank()) return 2;
              a.put(0, Value::str(code_of('S', 4)));
              ::raise(SIGKILL);
              return 0;
            }),
            -SIGKILL);
  engine_faults().write_fault = [this](const std::string& path, uint64_t, size_t) { return path == dbf() ? 0 : ENOSPC; };
  try {
    dbf::WorkArea& x = open_as(false);
    append_row(x, 5);
  } catch (const std::exception&) {
  }
  dbf::workareas().close_all();
  engine_faults().write_fault = nullptr;
  every_record_found_under_its_key(open());
  write_on();
}

// After its first commit an open stores its journal through a mapping of
// the journal file: images first, then the counter that names the commit.
// Killed at any of those stores or at any later write of a commit, or
// failing there as on a full disk, it leaves files the next writer finds
// whole, holding the state from before the append or after it.
TEST_F(CrashConsistency, ACommitThroughTheMappedJournalStoppedAtAnyStoreIsUndoneWhole) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  const std::string base = make_and_save();
  const Operation& op = kOperations[0];
  // The open has committed once before the operation (its journal is
  // mapped from then on).
  auto warmed = [&]() -> dbf::WorkArea& {
    dbf::WorkArea& a = open();
    append_row(a, 900);
    return a;
  };
  std::set<std::string> allowed;
  restore(base);
  warmed();
  dbf::workareas().close_all();
  allowed.insert(state());
  restore(base);
  op.first_step(warmed());
  dbf::workareas().close_all();
  allowed.insert(state());
  restore(base);
  // The writes the operation makes, and among them the store of the
  // journal's counter, which only the mapped journal makes.
  int total = 0;
  bool counter_store = false;
  {
    dbf::WorkArea& a = warmed();
    const std::string jp = dbf::cdx::journal_path(cdx());
    engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t len) {
      ++total;
      if (path == jp && off == dbf::cdx::kJournalCounterOffset && len == 4) counter_store = true;
      return 0;
    };
    ASSERT_TRUE(op.run(a));
    engine_faults().write_fault = nullptr;
    dbf::workareas().close_all();
  }
  allowed.insert(state());
  ASSERT_TRUE(counter_store);
  ASSERT_GT(total, 3);
  enum class Stop { kKilled, kDiskFull };
  for (Stop stop : {Stop::kKilled, Stop::kDiskFull})
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE(std::string(stop == Stop::kKilled ? "muere" : "disco lleno") + " en la escritura " +
                   std::to_string(k) + " de " + std::to_string(total));
      restore(base);
      if (stop == Stop::kKilled) {
        ASSERT_EQ(run_killed_at_write(op, [&]() -> dbf::WorkArea& { return warmed(); }, k), -SIGKILL);
      } else {
        expect_full_disk_reported(op, warmed(), k);
      }
      expect_repaired_and_writable(allowed);
    }
}

// Another writer's commit left a journal longer than the next commit of
// this open needs: that commit's journal must still be whole in the file
// (nothing of the longer one after it), so a kill inside it is undone.
TEST_F(CrashConsistency, AJournalLeftLongerByAnotherWriterIsWholeForTheNextCommit) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(60);
  dbf::WorkArea& stays = open();
  append_row(stays, 61);
  stays.unlock_all();
  const uint64_t small = fs::file_size(dbf::cdx::journal_path(cdx()));
  {
    // Another open rebuilds the tags: its commit journals every page.
    dbf::WorkArea& other = open_other();
    other.reindex();
    ASSERT_GT(fs::file_size(dbf::cdx::journal_path(cdx())), small);
    // Still open: the journal stays as it left it.
    ASSERT_EQ(append_row_killed_at_its_first_page(stays, 62), -SIGKILL);
  }
  expect_dead_commit_undone();
  dbf::WorkArea& a = open();
  for (int i = 1; i <= 61; ++i) EXPECT_TRUE(a.seek(Value::str(code_of('S', i)), false)) << i;
}

// Another open's first commit writes the journal anew, shorter than this
// open's last commit left it: this open's next commit learns that from the
// bag's change log and stores a journal the file holds whole (a journal
// named longer than its file cannot be read back), so a kill inside the
// commit is undone.
TEST_F(CrashConsistency, AJournalLeftShorterByAnotherWriterIsWholeForTheNextCommit) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(400);
  const std::string jp = dbf::cdx::journal_path(cdx());
  dbf::WorkArea& stays = open();
  // One commit of many pages: appends under the file lock, their codes
  // spread over the leaves of the code's tag, written when the lock goes.
  ASSERT_TRUE(stays.lock_file());
  for (int k = 1; k <= 24; ++k) {
    ASSERT_TRUE(stays.append_blank());
    stays.put(0, Value::str(code_of('S', k * 16) + "A"));
    stays.put(1, Value::num(k, 10, 0));
  }
  stays.unlock_all();
  const uint64_t long_journal = fs::file_size(jp);
  {
    dbf::WorkArea& other = open_other();
    append_row(other, 401);
    ASSERT_LT(fs::file_size(jp), long_journal);
    ASSERT_EQ(append_row_killed_at_its_first_page(stays, 402), -SIGKILL);
  }
  expect_dead_commit_undone();
  dbf::WorkArea& a = open();
  for (int i = 1; i <= 401; ++i) EXPECT_TRUE(a.seek(Value::str(code_of('S', i)), false)) << i;
  for (int k = 1; k <= 24; ++k) EXPECT_TRUE(a.seek(Value::str(code_of('S', k * 16) + "A"), false)) << k;
}

// A record another process appended and still owns (its keys come at its
// flush) is left alone by every other writer and reader meanwhile: it ends
// under its final keys only, never under those of the blank it began as.
TEST_F(CrashConsistency, ARecordItsAppenderStillOwnsIsLeftToItByOtherWritersAndReaders) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(3);
  int appended[2], go[2];
  ASSERT_EQ(::pipe(appended), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t kid = ::fork();
  if (kid == 0) {
    dbf::WorkArea& a = open();
    char c = 1;
    if (!a.append_blank() || ::write(appended[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
    a.put(0, Value::str("PROPIO"));
    a.put(1, Value::num(41, 10, 0));
    a.commit();
    dbf::workareas().close_all();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(appended[0], &c, 1), 1);
  {
    // Meanwhile: an ordered read, two appends and a change of this process.
    dbf::WorkArea& a = open();
    EXPECT_FALSE(a.seek(Value::str("        "), false));
    append_row(a, 5);
    dbf::workareas().close_all();
  }
  touch_keys();
  append_row(open(), 6);
  dbf::workareas().close_all();
  EXPECT_EQ(appended_mark_of(dbf()), 4u);
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int st = 0;
  ::waitpid(kid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  for (int fd : {appended[0], appended[1], go[0], go[1]}) ::close(fd);
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  EXPECT_EQ(appended_mark_of(dbf()), 0u);
  dbf::WorkArea& a = open();
  ASSERT_TRUE(a.seek(Value::str("PROPIO"), false));
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_FALSE(a.seek(Value::str("        "), false));
}

// A record another open appended and keyed, and still holds, does not
// keep the appended mark back: its appender noted in the bag that its keys
// are in, so whoever moves the mark on passes it without keying it again,
// and the appender's own later change keys it as any change does.
TEST_F(CrashConsistency, ARecordKeyedByItsAppenderIsPassedByTheMarkWhileItStillHoldsIt) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(3);
  dbf::WorkArea& first = open();
  ASSERT_TRUE(first.append_blank());
  first.put(0, Value::str("PRIMERO"));
  dbf::WorkArea& second = open_other();
  ASSERT_TRUE(second.append_blank());
  second.put(0, Value::str("SEGUNDO"));
  second.commit();
  EXPECT_EQ(appended_mark_of(dbf()), 4u);
  first.commit();
  EXPECT_EQ(appended_mark_of(dbf()), 0u);
  second.put(0, Value::str("CAMBIADO"));
  second.commit();
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  dbf::WorkArea& a = open();
  EXPECT_FALSE(a.seek(Value::str("SEGUNDO"), false));
  ASSERT_TRUE(a.seek(Value::str("CAMBIADO"), false));
  EXPECT_EQ(a.recno(), 5u);
  ASSERT_TRUE(a.seek(Value::str("PRIMERO"), false));
  EXPECT_EQ(a.recno(), 4u);
}

// A shared append's flush keys its record without the header lock, so
// appends of other processes go on meanwhile: with the header held
// elsewhere the commit still goes through, and the keys are in.
TEST_F(CrashConsistency, ASharedAppendIsKeyedWhileTheHeaderIsHeldElsewhere) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(3);
  dbf::WorkArea& a = open();
  ASSERT_TRUE(a.append_blank());
  a.put(0, Value::str("PROPIO"));
  const int fd = ::open(dbf().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(xb::try_lock_range(fd, dbf::kHeaderLockOffset, 1, true));
  // A flush that waited for the header would wait for ever: the alarm ends it.
  EXPECT_EQ(in_child([&] {
              ::alarm(20);
              a.commit();
              return 0;
            }),
            0);
  ::close(fd);
  dbf::workareas().close_all();
  dbf::WorkArea& b = open();
  ASSERT_TRUE(b.seek(Value::str("PROPIO"), false));
  EXPECT_EQ(b.recno(), 4u);
}

// A shared append's flush moves the appended mark on without the header
// lock, so other processes append meanwhile. A record counted after the
// flush looked at the count stays under the mark, which goes one past the
// count the flush saw and never to 0: should its appender die before its
// keys, whoever comes next keys it.
TEST_F(CrashConsistency, AnAppendCountedWhileAFlushMovesTheMarkStaysUnderIt) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(3);
  dbf::WorkArea& a = open();
  ASSERT_TRUE(a.append_blank());
  a.put(0, Value::str("PROPIO"));
  bool appended = false;
  engine_faults().write_fault = [&](const std::string& p, uint64_t off, size_t) {
    if (p != dbf() || off != dbf::kAppendedMarkOffset || std::exchange(appended, true)) return 0;
    // Record 4 is keyed, the mark not yet moved: another process appends
    // record 5 and dies before its keys.
    EXPECT_EQ(in_child([this] {
                dbf::WorkArea& b = open_other();
                if (!b.append_blank()) return 2;
                b.put(0, Value::str("MUERTO"));
                ::raise(SIGKILL);
                return 0;
              }),
              -SIGKILL);
    return 0;
  };
  a.commit();
  engine_faults().write_fault = nullptr;
  ASSERT_TRUE(appended);
  EXPECT_EQ(appended_mark_of(dbf()), 5u);
  dbf::workareas().close_all();
  append_row(open(), 6);
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  EXPECT_EQ(appended_mark_of(dbf()), 0u);
  dbf::WorkArea& b = open();
  ASSERT_TRUE(b.seek(Value::str("        "), false));
  EXPECT_EQ(b.recno(), 5u);
  ASSERT_TRUE(b.seek(Value::str("PROPIO"), false));
  EXPECT_EQ(b.recno(), 4u);
}

// A record number whose keys an appender noted can come back: the record
// taken back (under the file lock, or in an exclusive open), or the table
// packed. The next append
// takes the number again; killed before its keys, it must be keyed by the
// next writer, whatever the bag noted of the number before.
TEST_F(CrashConsistency, ANumberThatComesBackIsNotVouchedForByAnOlderNote) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  struct Way {
    const char* name;
    std::function<void(dbf::WorkArea&)> give_back;  // record 4, appended and keyed there
  };
  const Way ways[] = {
      {"devuelto con el archivo bloqueado",
       [](dbf::WorkArea& a) {
         ASSERT_TRUE(a.lock_file());
         ASSERT_TRUE(a.drop_last_record(4));
         a.unlock_all();
       }},
      {"devuelto en una apertura exclusiva",
       [this](dbf::WorkArea&) {
         dbf::workareas().close_all();
         ASSERT_TRUE(open_as(false).drop_last_record(4));
       }},
      {"empaquetada",
       [this](dbf::WorkArea& a) {
         a.go_to(1);
         ASSERT_TRUE(a.lock_record());
         a.delete_record();
         dbf::workareas().close_all();
         open_as(false).pack();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    make_rows(3);
    {
      dbf::WorkArea& a = open();
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str("VIEJO"));
      a.commit();
      way.give_back(a);
    }
    dbf::workareas().close_all();
    const uint32_t count = [&] {
      dbf::WorkArea& a = open();
      const uint32_t n = a.record_count();
      dbf::workareas().close_all();
      return n;
    }();
    const int rc = in_child([&] {
      dbf::WorkArea& a = open();
      if (!a.append_blank()) return 2;
      ::raise(SIGKILL);
      return 0;
    });
    ASSERT_EQ(rc, -SIGKILL);
    EXPECT_EQ(appended_mark_of(dbf()), count + 1);
    append_row(open(), 90);
    dbf::workareas().close_all();
    EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
    dbf::WorkArea& a = open();
    ASSERT_TRUE(a.seek(Value::str("        "), false));
    EXPECT_EQ(a.recno(), count + 1);
    dbf::workareas().close_all();
  }
}

// An open that saw another writer move the count stores its records near
// the end of the table through a window of the file: a full disk or a kill
// at that store leaves the files as a refused or interrupted write does,
// and writing goes on.
TEST_F(CrashConsistency, ARecordStoredThroughTheTablesWindowFailsOrDiesAsAWrittenOneDoes) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  for (const bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "muerto en el registro" : "disco lleno en el registro");
    make_rows(5);
    dbf::WorkArea& mine = open();
    append_row(open_other(), 6);
    ASSERT_TRUE(mine.append_blank());  // the count moved under it: record 7
    const dbf::Header& h = mine.table().header();
    const uint64_t at = h.header_length + uint64_t{6} * h.record_length;
    auto at_record = [this, at](const std::string& path, uint64_t off, size_t) { return path == dbf() && off == at; };
    auto fill = [&] {
      mine.put(0, Value::str("NUEVO"));
      mine.put(1, Value::num(77, 10, 0));
    };
    if (kill) {
      const int rc = in_child([&] {
        fill();
        engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t len) {
          if (at_record(path, off, len)) ::raise(SIGKILL);
          return 0;
        };
        mine.commit();
        return 0;
      });
      ASSERT_EQ(rc, -SIGKILL);
      dbf::workareas().close_all();
    } else {
      fill();
      engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t len) {
        return at_record(path, off, len) ? ENOSPC : 0;
      };
      std::string error;
      try {
        mine.commit();
      } catch (const std::exception& e) {
        error = e.what();
      }
      engine_faults().write_fault = nullptr;
      EXPECT_NE(error.find("no queda espacio en el disco"), std::string::npos) << error;
      // The failed append took its record back; space is back: appended
      // again, the record goes through.
      EXPECT_EQ(mine.record_count(), 6u);
      EXPECT_TRUE(mine.eof());
      ASSERT_TRUE(mine.append_blank());
      fill();
      mine.commit();
      dbf::workareas().close_all();
    }
    write_on();
    dbf::WorkArea& a = open();
    EXPECT_EQ(a.seek(Value::str("NUEVO"), false), !kill);
    ASSERT_TRUE(a.seek(Value::str(kill ? "        " : "NUEVO"), false));
    EXPECT_EQ(a.recno(), 7u);
    dbf::workareas().close_all();
  }
}

// Two processes append and commit record by record; a third, told of each
// record once its writer's commit returned, finds it under both tags
// (the code, and the amount among the records not deleted) at once.
TEST_F(CrashConsistency, ARecordIsFoundUnderEveryKeyByAnotherProcessOnceItsCommitReturns) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(0);
  constexpr int kEach = 60;
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  std::vector<pid_t> kids;
  for (char who : {'A', 'B'}) {
    pid_t kid = ::fork();
    if (kid == 0) {
      ::close(told[0]);
      dbf::WorkArea& a = open();
      for (int i = 1; i <= kEach; ++i) {
        if (!a.append_blank()) ::_exit(2);
        a.put(0, Value::str(code_of(who, i)));
        a.put(1, Value::num((who == 'A' ? 0 : 1000) + i, 10, 0));
        a.commit();
        char msg[8] = {who};
        std::memcpy(msg + 1, &i, sizeof i);
        if (::write(told[1], msg, 5) != 5) ::_exit(3);
      }
      dbf::workareas().close_all();
      ::_exit(0);
    }
    kids.push_back(kid);
  }
  ::close(told[1]);
  dbf::WorkArea& a = open();
  int seen = 0;
  char msg[8];
  while (::read(told[0], msg, 5) == 5) {
    int i = 0;
    std::memcpy(&i, msg + 1, sizeof i);
    const char who = msg[0];
    SCOPED_TRACE(code_of(who, i));
    a.set_order(1);
    ASSERT_TRUE(a.seek(Value::str(code_of(who, i)), false));
    const uint32_t r = a.recno();
    a.set_order(2);
    ASSERT_TRUE(a.seek(Value::num((who == 'A' ? 0 : 1000) + i, 10, 0), false));
    EXPECT_EQ(a.recno(), r);
    ++seen;
  }
  ::close(told[0]);
  for (pid_t k : kids) {
    int st = 0;
    ::waitpid(k, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  EXPECT_EQ(seen, 2 * kEach);
  dbf::workareas().close_all();
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
}

TEST_F(CrashConsistency, ASharedReaderRepairsARecordMarkedAfterItsFirstOrderedRead) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  dbf::Table::create(dbf(), {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
  {
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "", opt);
    a.order_create(cdx(), "CODIGO", "CODIGO", "", false);
    for (int i = 1; i <= 8; ++i) append_row(a, i);
    dbf::workareas().close_all();
  }
  dbf::WorkArea& a = open();
  ASSERT_TRUE(a.seek(Value::str(code_of('S', 2)), false));
  {
    // Another writer rewrote record 3 and died before its key: the
    // record changed, its mark stays, the tag still has the old key.
    auto t = dbf::Table::open(dbf(), true, false);
    t->refresh_count();
    std::string image;
    ASSERT_TRUE(t->lock_record(3));
    ASSERT_TRUE(t->read_record(3, image));
    image.replace(1, 7, code_of('N', 3));
    t->write_record(3, image);
  }
  {
    dbf::OsFile f;
    ASSERT_TRUE(f.open(dbf(), false));
    const char mark[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    f.write_at(dbf::kKeysMarkOffset, mark, 8);
  }
  EXPECT_TRUE(a.seek(Value::str(code_of('N', 3)), false));
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_FALSE(a.seek(Value::str(code_of('S', 3)), false));
  EXPECT_EQ(dbf::check_table(dbf(), bag()), std::vector<std::string>{});
  EXPECT_EQ(dbf::Table::open(dbf(), true, true)->keys_mark(), 0u);

  // Cut to nothing by another program: the reads go on without the
  // mapping, and the record the tag names is past the end of the file.
  ASSERT_EQ(::truncate(dbf().c_str(), 0), 0);
  a.seek(Value::str(code_of('S', 5)), false);
  a.get(0);
  EXPECT_TRUE(a.eof());
}

// A process killed while it writes a file under its work name (a new
// table and its memo file, a bag being built) leaves that file behind: the
// next writable open of a table or a bag in the folder removes it. Work
// files of a running process, or held open, stay; so do other names.
TEST_F(CrashConsistency, WorkFilesOfAKilledWriterGoAtTheNextOpenInTheirFolder) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make_rows(3);
  auto leftovers = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".~", 0) == 0) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const Work works[] = {
      {"una tabla nueva con su archivo de memos",
       [](dbf::WorkArea& a) {
         const std::string folder = fs::path(a.table().path()).parent_path().string();
         dbf::Table::create(folder + "/nueva.dbf", {{"NOTA", 'M', 10, 0, 0}});
       }},
      {"un índice que se construye",
       [](dbf::WorkArea& a) {
         a.order_create(dbf::work_file_name(fs::path(a.table().path()).replace_extension(".cdx").string()), "COD",
                        "CODIGO", "", false);
       }},
  };
  for (const Work& w : works) {
    SCOPED_TRACE(w.name);
    const int total = count_writes([&] { w.run(open_as(false)); });
    dbf::workareas().close_all();
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".~", 0) == 0) fs::remove(e.path());
    int left = 0;
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("muere en la escritura " + std::to_string(k) + " de " + std::to_string(total));
      ASSERT_EQ(in_child([&] {
                  dbf::WorkArea& a = open_as(false);
                  int seen = 0;
                  engine_faults().write_fault = [&seen, k](const std::string&, uint64_t, size_t) {
                    if (++seen == k) ::raise(SIGKILL);
                    return 0;
                  };
                  w.run(a);
                  return 0;
                }),
                -SIGKILL);
      left += !leftovers().empty();
      open_as(true);
      dbf::workareas().close_all();
      EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
    EXPECT_GT(left, 0);
  }
  // A running process's work file, one held open, and names that are no
  // work file's stay.
  // The number of a process that has ended.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string own = ".~" + std::to_string(::getpid()) + ".propio.dbf";
  const std::string held = ".~" + std::to_string(gone) + ".abierto.cdx";
  for (const std::string& name : {own, held, std::string(".~x.otro.dbf"), std::string(".~12.")})
    std::ofstream(dir.file(name)) << "x";
  const int fd = ::open(dir.file(held).c_str(), O_RDONLY);
  ASSERT_TRUE(xb::try_lock_range(fd, xb::kPresenceLockOffset, 1, false));
  std::ofstream(dir.file(".~" + std::to_string(gone) + ".muerto.dbf")) << "x";
  open_as(true);
  dbf::workareas().close_all();
  ::close(fd);
  std::vector<std::string> kept = {".~12.", held, own, ".~x.otro.dbf"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(leftovers(), kept);
}

}  // namespace
