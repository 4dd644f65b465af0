// COPY TO and APPEND FROM carry each record's deletion mark and memo text;
// SET DELETED ON leaves deleted records behind instead.
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/transfer.h"
#include "dbf_test_util.h"
#include "xbase/functions.h"

namespace {

using xb::Value;

class Transfer : public dbftest::EngineTest {
 protected:
  // Six records C1..C6 with a memo each; C2 and C5 deleted.
  dbf::WorkArea& source(const std::string& name) {
    dbf::Table::create(dir.file(name), {{"COD", 'C', 4, 0, 0}, {"NOTA", 'M', 10, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dir.file(name), "", opt);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str("C" + std::to_string(i)));
      a.put(1, Value::memo("nota " + std::to_string(i)));
      if (i == 2 || i == 5) a.delete_record();
    }
    a.unlock_all();
    return a;
  }
  // "C1 nota 1" per record, with a "*" in front of a deleted one.
  static std::vector<std::string> contents(const std::string& path) {
    int keep = dbf::workareas().selected();
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.read_only = true;
    dbf::WorkArea& t = dbf::workareas().open(path, "__VER", opt);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      out.push_back((t.deleted() ? "*" : "") + t.get(0).s().substr(0, 2) + " " + t.get(1).s());
    }
    dbf::workareas().close(t.number());
    dbf::workareas().select(keep);
    return out;
  }
};

TEST_F(Transfer, DeletionMarkTravelsUnlessSetDeletedHidesTheRecord) {
  const std::vector<std::string> all = {"C1 nota 1", "*C2 nota 2", "C3 nota 3", "C4 nota 4", "*C5 nota 5", "C6 nota 6"};
  const std::vector<std::string> live = {"C1 nota 1", "C3 nota 3", "C4 nota 4", "C6 nota 6"};
  struct Case {
    bool append;   // APPEND FROM (else COPY TO)
    bool deleted;  // SET DELETED
    std::vector<std::string> expect;
  };
  const Case cases[] = {{false, false, all}, {false, true, live}, {true, false, all}, {true, true, live}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.append ? "APPEND FROM" : "COPY TO") + (c.deleted ? ", SET DELETED ON" : ", SET DELETED OFF"));
    dbf::workareas().close_all();
    xb::settings().deleted = c.deleted;
    std::string tag = std::to_string(++n);
    dbf::WorkArea& src = source("src" + tag + ".dbf");
    std::string target = dir.file("dst" + tag + ".dbf");
    if (!c.append) {
      EXPECT_EQ(dbf::copy_to(src, target, {}, {}), static_cast<long>(c.expect.size()));
    } else {
      // The receiving table keeps an order that leaves deleted records out:
      // an appended deleted record must not stay in it.
      dbf::Table::create(target, {{"COD", 'C', 4, 0, 0}, {"NOTA", 'M', 10, 0, 0}});
      dbf::OpenOptions opt;
      opt.new_area = true;
      dbf::WorkArea& dst = dbf::workareas().open(target, "", opt);
      dst.order_create(dir.file("dst" + tag + ".cdx"), "VIVOS", "COD", "!DELETED()", false);
      EXPECT_EQ(dbf::append_from(dst, src.table().path(), {}, {}), static_cast<long>(c.expect.size()));
      xb::settings().deleted = false;
      EXPECT_EQ(dst.key_count(), live.size());
      dbf::workareas().close(dst.number());
      EXPECT_EQ(dbf::check_table(target, {dir.file("dst" + tag + ".cdx")}), std::vector<std::string>{});
    }
    EXPECT_EQ(contents(target), c.expect);
  }
}

TEST_F(Transfer, DeletionMarkThroughTheRegisteredCommands) {
  xb::settings().deleted = false;
  source("src.dbf");
  xb::call_function("__DBCOPY", {Value::str(dir.file("copia")), Value(), Value::str("COD <> 'C1'")});
  EXPECT_EQ(contents(dir.file("copia.dbf")), (std::vector<std::string>{"*C2 nota 2", "C3 nota 3", "C4 nota 4", "*C5 nota 5", "C6 nota 6"}));
  xb::call_function("__DBAPP", {Value::str(dir.file("copia.dbf")), Value(), Value::str("DELETED()")});
  EXPECT_EQ(contents(dir.file("src.dbf")).size(), 8u);
  EXPECT_EQ(contents(dir.file("src.dbf")).back(), "*C5 nota 5");
}

}  // namespace
