// Reading files written by another xBase engine, value by value.
#include <cstdio>

#include "fixtures.h"
#include "dbf/table.h"
#include "dbf_test_util.h"
#include "xbase/dates.h"

namespace {

using dbftest::fixture;

// Formats `n` as at least six digits with leading zeros, the way the fixture's codes were
// generated; for example 7919 gives "007919".
std::string strzero6(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%06d", n);
  return b;
}

// Pads `s` with spaces to `w` bytes, or cuts it to `w`, since character fields come back at their
// full width.
std::string pad(std::string s, size_t w) {
  s.resize(w, ' ');
  return s;
}

class FixtureRead : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ZQ_SKIP_WITHOUT_FIXTURES();
  }
};

TEST_F(FixtureRead, CuentasEveryRecordAndMemoAsGenerated) {
  dbf::OpenOptions opt;
  opt.read_only = true;
  // Deleted records must stay visible here, because the loop expects record numbers 1 to 20000
  // with no gaps; hidden, record 17 would be skipped.
  xb::settings().deleted = false;
  dbf::WorkArea& a = dbf::workareas().open(fixture("cuentas.dbf"), "", opt);
  ASSERT_EQ(a.record_count(), 20000u);
  ASSERT_EQ(a.fields().size(), 7u);
  EXPECT_EQ(a.fields()[2].name, "SALDO");
  EXPECT_EQ(a.fields()[2].width, 15);
  EXPECT_EQ(a.fields()[2].dec, 2);
  const int32_t base = xb::ymd_to_day(2024, 1, 1);
  int i = 0;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    ++i;
    ASSERT_EQ(a.recno(), static_cast<uint32_t>(i));
    // For example, i=5 gives 5*7919 = 39595, and 39595 % 20011 = 19584, so the code is "019584"; 5
    // % 5 == 0 adds ".", and the result is padded to 15.
    std::string codigo = strzero6((i * 7919) % 20011) + (i % 5 == 0 ? "." : "");
    ASSERT_EQ(a.get(0).s(), pad(codigo, 15)) << i;
    // The test for 7 comes first, so a record such as 77 that is a multiple of both 7 and 11 gets
    // "Ñandú ".
    std::string prefix = i % 7 == 0 ? "Ñandú " : i % 11 == 0 ? "Álvarez " : "Cuenta ";
    ASSERT_EQ(a.get(1).s(), pad(prefix + std::to_string(i), 40)) << i;
    // For example, i=1 gives 10.25 - 5000 = -4989.75, and i=997 gives the lowest amount, -5000.
    ASSERT_DOUBLE_EQ(a.get(2).n(), (i % 997) * 10.25 - 5000) << i;
    ASSERT_EQ(a.get(2).dec(), 2);
    // Every 13th record has a blank date, which reads as day 0; the others cycle over 400 days
    // from the first of 2024.
    ASSERT_EQ(a.get(3).d(), i % 13 == 0 ? 0 : base + i % 400) << i;
    ASSERT_EQ(a.get(4).l(), i % 3 == 0) << i;
    ASSERT_EQ(a.get(5).n(), i % 6) << i;
    std::string notas;
    if (i % 10 == 0) {
      notas = "Nota de la cuenta " + std::to_string(i);
      // Only every 10th record has a note, and the phrase repeats i % 40 times: i=10 repeats it
      // ten times, while i=40 gets the heading alone.
      for (int k = 0; k < i % 40; ++k) notas += " año contable";
    }
    ASSERT_EQ(a.get(6).s(), notas) << i;
    ASSERT_EQ(a.get(6).type(), xb::Type::Memo);
    // With SET DELETED off, the flag is still read from the record itself: every 17th record is
    // marked.
    ASSERT_EQ(a.deleted(), i % 17 == 0) << i;
  }
  EXPECT_EQ(i, 20000);
}

TEST_F(FixtureRead, DeletedRecordsHiddenFromSkipsAndCounts) {
  dbf::OpenOptions opt;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(fixture("cuentas.dbf"), "", opt);
  int seen = 0;
  // This loop relies on navigation hiding deleted records: 20000 / 17 = 1176 of them are marked,
  // so 18824 are visited and none has a recno divisible by 17.
  for (a.go_top(); !a.eof(); a.skip(1)) {
    ASSERT_NE(a.recno() % 17, 0u);
    ++seen;
  }
  EXPECT_EQ(seen, 20000 - 20000 / 17);
  a.go_bottom();
  // 20000 = 17*1176 + 8, so the last record is not deleted and GO BOTTOM lands on it.
  EXPECT_EQ(a.recno(), 20000u);
  a.go_to(17);  // GOTO reaches a deleted record itself
  EXPECT_TRUE(a.deleted());
  // Skipping back from a deleted record lands on the nearest visible one before it, 16.
  a.skip(-1);
  EXPECT_EQ(a.recno(), 16u);
}

TEST_F(FixtureRead, PhantomRecordIsBlankAfterEnd) {
  dbf::OpenOptions opt;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(fixture("cuentas.dbf"), "", opt);
  // One past the last record is the phantom: EOF is set, recno is count+1, and each field reads as
  // the blank of its type.
  a.go_to(20001);
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 20001u);
  EXPECT_EQ(a.get(0).s(), std::string(15, ' '));
  EXPECT_EQ(a.get(2).n(), 0);
  EXPECT_EQ(a.get(3).d(), 0);
  EXPECT_FALSE(a.get(4).l());
  EXPECT_EQ(a.get(6).s(), "");
  a.go_bottom();
  // Skipping past the last record also leaves recno at count+1, the same as GOTO gives.
  a.skip(1);
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 20001u);
}

TEST_F(FixtureRead, DbaseThreeTableWithDbtMemoAndRawRead) {
  dbf::OpenOptions opt;
  opt.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(fixture("fuente.dbf"), "", opt);
  ASSERT_EQ(a.record_count(), 2u);
  a.go_top();
  EXPECT_EQ(a.get(0).s(), "ZQPRUEBA    ");
  EXPECT_EQ(a.get(3).s(), "G_APL := 'CON'\r\nALERT('Año')");
  a.skip(1);
  EXPECT_EQ(a.get(0).s(), "ZQVACIO     ");
  EXPECT_EQ(a.get(3).s(), "");
  // The script library reads memo bytes by offset.
  ASSERT_NE(a.table().memo(), nullptr);
  // The memo text of the first record starts at byte 512 of the memo file; 14 is the length of
  // "G_APL := 'CON'".
  EXPECT_EQ(a.table().memo()->read_raw(512, 14), "G_APL := 'CON'");
}

TEST_F(FixtureRead, MissingMemoFileIsAClearError) {
  // Only the table is copied, without the memo file it needs, so opening it must fail with a
  // message that names the memos.
  std::filesystem::copy_file(fixture("cuentas.dbf"), dir.file("solo.dbf"));
  try {
    dbf::Table::open(dir.file("solo.dbf"), true, false);
    FAIL() << "opened without its memo file";
  } catch (const dbf::DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("memos"), std::string::npos);
  }
}

}  // namespace
