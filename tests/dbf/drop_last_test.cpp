// Taking back a record just appended: the table and every tag end as they
// were before the append, so the next append takes the same number again
// and the checker finds nothing wrong; only the holder of the file lock
// may do it, and only for the last record.
#include <filesystem>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"

namespace {

using xb::Value;

class DropLast : public dbftest::EngineTest {
 protected:
  dbf::WorkArea& make(bool indexed) {
    dbf::Table::create(dir.file("saldos.dbf"), {{"ID", 'C', 10, 0, 0}, {"DEBITOS", 'N', 12, 2, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("saldos.dbf"), "SALDOS", opt);
    if (indexed) {
      a.order_create(dir.file("saldos.cdx"), "RECNO", "STR(RECNO(),5,0)", "", false);
      a.order_create(dir.file("saldos.cdx"), "ID", "ID", "", false);
    }
    for (const char* id : {"1.", "1.1.", "1.1.05."}) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str(id));
      a.commit();
    }
    a.unlock_all();
    return a;
  }
  std::vector<std::string> problems(bool indexed) {
    dbf::workareas().close_all();
    return dbf::check_table(dir.file("saldos.dbf"),
                            indexed ? std::vector<std::string>{dir.file("saldos.cdx")} : std::vector<std::string>{});
  }
};

TEST_F(DropLast, TheRecordAndItsKeysGoAndTheNextAppendTakesItsNumber) {
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "indexed" : "no index");
    dbf::WorkArea& a = make(indexed);
    ASSERT_TRUE(a.lock_file());
    ASSERT_TRUE(a.append_blank(false));
    a.put(0, Value::str("1.1.05.05"));
    a.commit();
    EXPECT_FALSE(a.drop_last_record(3)) << "only the last record";
    EXPECT_TRUE(a.drop_last_record(4));
    EXPECT_EQ(a.record_count(), 3u);
    EXPECT_TRUE(a.eof());
    if (indexed) {
      a.set_order(2);
      EXPECT_FALSE(a.seek(Value::str("1.1.05.05"), false));
      EXPECT_EQ(a.key_count(), 3u);
    }
    ASSERT_TRUE(a.append_blank(false));
    EXPECT_EQ(a.recno(), 4u);
    a.put(0, Value::str("1.1.10."));
    a.commit();
    a.unlock_all();
    EXPECT_EQ(std::filesystem::file_size(dir.file("saldos.dbf")), 4 * 23u + 32 * 3 + 1 + 1)
        << "header, four records and the end mark";
    EXPECT_EQ(problems(indexed), std::vector<std::string>{});
    std::filesystem::remove(dir.file("saldos.cdx"));
  }
}

TEST_F(DropLast, AShareWithoutTheFileLockMayNotTakeARecordBack) {
  dbf::WorkArea& a = make(false);
  ASSERT_TRUE(a.append_blank());
  a.commit();
  EXPECT_THROW((void)a.drop_last_record(4), dbf::DbfError);
  EXPECT_EQ(a.record_count(), 4u);
}

}  // namespace
