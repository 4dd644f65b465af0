// A UNIQUE tag kept up change by change holds each key for the lowest
// record that has it and whose FOR admits it, exactly as a rebuild would:
// when that record changes its key, is deleted under FOR !DELETED() or
// leaves the FOR, the next record with the key takes it; a record that
// takes a key a higher record holds replaces it. A writer killed in the
// middle of such a change leaves the same result to the next writer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"
#include "keep_disk_sync.h"
#include "engine_faults.h"

namespace {

using xb::Value;

struct Row {
  const char* cod;
  int grupo;
  bool deleted;
};

enum class Change { Key, Delete, Recall, Group };

struct Case {
  const char* name;
  const char* for_text;
  std::vector<Row> rows;
  Change change;
  uint32_t record;
  const char* cod;  // the new key (Change::Key)
  int grupo;        // the new group (Change::Group)
  // Each key and the record a seek must land on (0: not found).
  std::vector<std::pair<const char*, uint32_t>> seeks;
};

const Case kCases[] = {
    {"el titular cambia de clave", "", {{"AAA", 1, false}, {"BBB", 1, false}, {"AAA", 1, false}, {"AAA", 1, false}},
     Change::Key, 1, "CCC", 0, {{"AAA", 3}, {"BBB", 2}, {"CCC", 1}}},
    {"el titular se borra con FOR !DELETED()", "!DELETED()",
     {{"AAA", 1, false}, {"AAA", 1, true}, {"AAA", 1, false}}, Change::Delete, 1, "", 0, {{"AAA", 3}}},
    {"una recuperación recobra la clave", "!DELETED()", {{"AAA", 1, true}, {"BBB", 1, false}, {"AAA", 1, false}},
     Change::Recall, 1, "", 0, {{"AAA", 1}, {"BBB", 2}}},
    {"el titular sale del FOR", "GRUPO<5", {{"AAA", 1, false}, {"AAA", 7, false}, {"AAA", 3, false}}, Change::Group, 1,
     "", 9, {{"AAA", 3}}},
    {"cambia a la clave de un registro posterior", "", {{"AAA", 1, false}, {"BBB", 1, false}, {"BBB", 1, false}},
     Change::Key, 1, "BBB", 0, {{"AAA", 0}, {"BBB", 1}}},
    {"cambia un registro que no es el titular", "", {{"AAA", 1, false}, {"AAA", 1, false}}, Change::Key, 2, "CCC", 0,
     {{"AAA", 1}, {"CCC", 2}}},
    {"el último con la clave la deja", "", {{"AAA", 1, false}, {"BBB", 1, false}}, Change::Key, 2, "CCC", 0,
     {{"AAA", 1}, {"BBB", 0}, {"CCC", 2}}},
};

class UniqueTag : public dbftest::EngineTest {
 protected:
  std::string dbf() const { return dir.file("u.dbf"); }
  std::string cdx() const { return dir.file("u.cdx"); }

  dbf::WorkArea& open(bool shared) {
    dbf::OpenOptions opt;
    opt.shared = shared;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "U", opt);
    a.order_list_add(cdx());
    a.set_order(1);
    return a;
  }

  // The table with its rows, and the UNIQUE tag built from them.
  void make(const Case& c, bool descending = false) {
    dbf::Table::create(dbf(), {{"COD", 'C', 3, 0, 0}, {"GRUPO", 'N', 3, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "U", opt);
    for (const Row& r : c.rows) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(r.cod));
      a.put(1, Value::num(r.grupo, 3, 0));
      if (r.deleted) a.delete_record();
    }
    a.order_create(cdx(), "UCOD", "COD", c.for_text, true, descending);
    dbf::workareas().close_all();
  }

  static void apply(dbf::WorkArea& a, const Case& c) {
    a.go_to(c.record);
    ASSERT_TRUE(a.lock_record());
    switch (c.change) {
      case Change::Key: a.put(0, Value::str(c.cod)); break;
      case Change::Group: a.put(1, Value::num(c.grupo, 3, 0)); break;
      case Change::Delete: a.delete_record(); break;
      case Change::Recall: a.recall(); break;
    }
    a.unlock_all();
  }

  static void expect_seeks(dbf::WorkArea& a, const Case& c) {
    for (const auto& [key, recno] : c.seeks) {
      EXPECT_EQ(a.seek(Value::str(key), false), recno != 0) << key;
      if (recno != 0) {
        EXPECT_EQ(a.recno(), recno) << key;
      }
    }
  }

  void expect_clean() {
    dbf::workareas().close_all();
    for (const std::string& m : dbf::check_table(dbf(), {cdx()})) ADD_FAILURE() << m;
  }

  // Runs `fn` in a child process, which ends killed or with its own code.
  static void in_child(const std::function<void()>& fn) {
    const pid_t kid = ::fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      fn();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kid, &status, 0), kid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
  }
};

TEST_F(UniqueTag, EachKeyStaysWithItsLowestRecordThroughChanges) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  for (const bool shared : {true, false}) {
    for (const bool descending : {false, true}) {
      for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (shared ? ", compartida" : ", exclusiva") +
                     (descending ? ", DESCENDING" : ""));
        make(c, descending);
        dbf::WorkArea& a = open(shared);
        apply(a, c);
        expect_seeks(a, c);
        expect_clean();
        // The files as left answer the same to the next opener.
        expect_seeks(open(true), c);
        dbf::workareas().close_all();
      }
    }
  }
}

// A record appended and keyed while a lower record held its key, with
// another process's append still owing its keys below it: when the holder
// goes, the key passes to it all the same (the other's flush later moves
// the appended mark past it without keying it again).
TEST_F(UniqueTag, AKeyPassesToARecordKeyedPastAnotherWritersPendingAppend) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  make({"", "!DELETED()", {{"AAA", 1, false}}, Change::Key, 0, "", 0, {}});
  // A second tag: its key makes the appender's commit write the note that
  // vouches for its record (the UNIQUE insert it skips changes nothing).
  open(false).order_create(cdx(), "GRUPO", "GRUPO", "", false);
  dbf::workareas().close_all();
  int appended[2], go_on[2];
  ASSERT_EQ(::pipe(appended), 0);
  ASSERT_EQ(::pipe(go_on), 0);
  const pid_t slow = ::fork();
  ASSERT_GE(slow, 0);
  if (slow == 0) {
    // Record 2, its keys owed until the parent says go on.
    dbf::WorkArea& s = open(true);
    char c = s.append_blank() ? 'y' : 'n';
    if (::write(appended[1], &c, 1) != 1 || ::read(go_on[0], &c, 1) != 1) ::_exit(2);
    s.put(0, Value::str("BBB"));
    s.unlock_all();
    dbf::workareas().close_all();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(appended[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  dbf::WorkArea& a = open(true);
  ASSERT_TRUE(a.append_blank());  // record 3: AAA stays with record 1
  a.put(0, Value::str("AAA"));
  a.unlock_all();
  a.go_to(1);
  ASSERT_TRUE(a.lock_record());
  a.delete_record();
  a.unlock_all();
  ASSERT_EQ(::write(go_on[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(slow, &status, 0), slow);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {appended[0], appended[1], go_on[0], go_on[1]}) ::close(fd);
  EXPECT_TRUE(a.seek(Value::str("AAA"), false));
  EXPECT_EQ(a.recno(), 3u);
  expect_clean();
}

// A shared writer killed inside the keyed write (the record written, its
// keys not) leaves the record marked: the next opener's repair gives the
// key to the same record the change would have.
TEST_F(UniqueTag, AWriterKilledInTheChangeLeavesTheRepairTheSameAnswer) {
  const KeepDiskSync keep_disk_sync;
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    make(c);
    in_child([&] {
      dbf::WorkArea& a = open(true);
      engine_faults().keys = [] { ::raise(SIGKILL); };
      apply(a, c);
    });
    expect_seeks(open(true), c);
    expect_clean();
  }
}

}  // namespace
