// Tags built whole (ORDCREATE) and rebuilt (reindex): every kind of key
// (plain fields, joined fields, numbers, dates, expressions, a name that a
// variable shadows), FOR, UNIQUE and DESCENDING, read back by a fresh open
// and checked against what the expressions give for each record; a reindex
// leaves no free page behind.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "dbf/cdx_file.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

struct TagCase {
  const char* name;
  const char* key;
  const char* cond;
  bool unique;
  bool descending;
};

// The evaluator's reading of each expression is the reference: the check
// evaluates every key and condition on every record.
const TagCase kTags[] = {
    {"COD", "COD", "", false, false},
    {"CODNOM", "COD + nombre", "", false, false},
    {"FCOD", "FIELD->COD", "!Deleted()", false, true},
    {"MONTO", "MONTO", "", false, true},
    {"FECHA", "FECHA", "", false, false},
    {"GRUPOU", "GRUPO", "", true, false},
    {"CODU", "COD", ".not. deleted()", true, true},
    {"EXPR", "UPPER(NOMBRE)+STR(MONTO,10,2)", "MONTO > 0", false, false},
    {"LARGO", "LARGO+COD", "", false, false},  // 236-byte keys: two per interior page
    {"ETIQVAR", "ETIQ", "", false, false},     // ETIQ is also a variable, which wins
    {"MIXTO", "COD+DTOS(FECHA)", "GRUPO < 5", false, false},
};

class CdxBuild : public dbftest::EngineTest {
 protected:
  std::string dbf() const { return dir.file("mov.dbf"); }
  std::string cdx() const { return dir.file("mov.cdx"); }

  dbf::WorkArea& make(int rows, bool shared) {
    dbf::Table::create(dbf(), {{"COD", 'C', 6, 0, 0},
                               {"NOMBRE", 'C', 12, 0, 0},
                               {"MONTO", 'N', 10, 2, 0},
                               {"FECHA", 'D', 8, 0, 0},
                               {"GRUPO", 'N', 3, 0, 0},
                               {"LARGO", 'C', 230, 0, 0},
                               {"ETIQ", 'C', 4, 0, 0}});
    dbf::OpenOptions opt;
    opt.shared = shared;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dbf(), "MOV", opt);
    std::mt19937 rng(11);
    for (int i = 0; i < rows; ++i) add(a, rng);
    return a;
  }
  static void add(dbf::WorkArea& a, std::mt19937& rng) {
    EXPECT_TRUE(a.append_blank());
    // Few distinct codes and groups (duplicates), names with trailing
    // blanks, amounts of both signs, some blank dates, some deleted.
    a.put(0, Value::str("C" + std::to_string(rng() % 40)));
    a.put(1, Value::str(rng() % 3 ? "nombre " + std::to_string(rng() % 25) : ""));
    a.put(2, Value::num((static_cast<int>(rng() % 2001) - 1000) / 4.0, 10, 2));
    a.put(3, rng() % 5 ? Value::date(2459000 + static_cast<int32_t>(rng() % 900)) : Value::date(0));
    a.put(4, Value::num(rng() % 9, 3, 0));
    a.put(5, Value::str(std::string(rng() % 200, 'L') + std::to_string(rng() % 7)));
    a.put(6, Value::str("E" + std::to_string(rng() % 3)));
    if (rng() % 6 == 0) a.delete_record();
    a.commit();
  }
  std::vector<std::string> check() { return dbf::check_table(dbf(), {cdx()}); }
};

TEST_F(CdxBuild, BuiltAndRebuiltTagsHoldWhatTheirExpressionsGive) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  xb::declare_public("ETIQ", Value::str("ZZ"), true);
  for (int rows : {0, 1, 400}) {
    for (bool shared : {true, false}) {
      SCOPED_TRACE(std::to_string(rows) + (shared ? " compartida" : " exclusiva"));
      std::filesystem::remove(cdx());
      dbf::WorkArea& a = make(rows, shared);
      for (const TagCase& t : kTags) a.order_create(cdx(), t.name, t.key, t.cond, t.unique, t.descending);
      // A tag of the same name is replaced, not added.
      a.order_create(cdx(), "COD", "NOMBRE", "", false, false);
      EXPECT_EQ(a.order_count(), static_cast<int>(std::size(kTags)));
      dbf::workareas().close_all();
      EXPECT_EQ(check(), std::vector<std::string>{});

      dbf::OpenOptions opt;
      opt.shared = shared;
      dbf::WorkArea& b = dbf::workareas().open(dbf(), "MOV", opt);
      b.order_list_add(cdx());
      std::mt19937 rng(5);
      for (int i = 0; i < 30; ++i) add(b, rng);
      b.reindex();
      dbf::workareas().close_all();
      EXPECT_EQ(check(), std::vector<std::string>{});
      std::filesystem::remove(dbf());
    }
  }
  xb::release_all_publics();
}

TEST_F(CdxBuild, AReindexLeavesTheBagAsSmallAsAFreshBuild) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  // Tags kept up record by record split their leaves and are left about
  // half full; a reindex packs them and gives the pages back.
  dbf::WorkArea& a = make(0, false);
  a.order_create(cdx(), "COD", "COD+NOMBRE", "", false);
  a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
  std::mt19937 rng(3);
  for (int i = 0; i < 600; ++i) add(a, rng);
  a.set_order(1);
  std::vector<uint32_t> walked;
  for (a.go_top(); !a.eof(); a.skip(1)) walked.push_back(a.recno());
  dbf::workareas().close_all();
  const auto grown = std::filesystem::file_size(cdx());

  dbf::OpenOptions opt;
  opt.shared = false;
  dbf::WorkArea& b = dbf::workareas().open(dbf(), "MOV", opt);
  b.order_list_add(cdx());
  b.reindex();
  b.set_order(1);
  std::vector<uint32_t> rewalked;
  for (b.go_top(); !b.eof(); b.skip(1)) rewalked.push_back(b.recno());
  EXPECT_EQ(rewalked, walked);
  // The same tags built into a new bag.
  b.order_create(dir.file("fresh.cdx"), "COD", "COD+NOMBRE", "", false);
  b.order_create(dir.file("fresh.cdx"), "MONTO", "MONTO", "!DELETED()", false);
  dbf::workareas().close_all();

  const auto rebuilt = std::filesystem::file_size(cdx());
  EXPECT_LT(rebuilt, grown);
  EXPECT_EQ(rebuilt, std::filesystem::file_size(dir.file("fresh.cdx")));
  const std::string bytes = dbftest::slurp(cdx());
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));  // no free page listed
  EXPECT_EQ(check(), std::vector<std::string>{});
}

}  // namespace

TEST_F(CdxBuild, RecordsAnExclusiveOpenStillHoldsAreBuiltIntoTheTags) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  // Appends of an exclusive open stay in memory until a commit; a build
  // that read only the file would leave them out of the tags.
  dbf::WorkArea& a = make(0, false);
  a.order_create(cdx(), "COD", "COD", "", false);
  auto append_uncommitted = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str("K" + std::to_string(i)));
    }
  };
  append_uncommitted(0, 50);
  a.reindex();
  append_uncommitted(50, 80);
  a.order_create(cdx(), "NOMBRE", "COD", "", false);
  for (int order : {1, 2}) {
    a.set_order(order);
    int seen = 0;
    for (a.go_top(); !a.eof(); a.skip(1)) ++seen;
    EXPECT_EQ(seen, 80) << "orden " << order;
    EXPECT_TRUE(a.seek(Value::str("K79"), false));
  }
  dbf::workareas().close_all();
  EXPECT_EQ(check(), std::vector<std::string>{});
}

// A bag nobody else has open (its table open exclusively) is rebuilt into
// a work file renamed over it; a shared one is rebuilt in place. Either
// way the bag keeps its permissions, no work file stays behind, and the
// open goes on with the rebuilt bag: what it appends afterwards is found
// by the next open.
TEST_F(CdxBuild, AReindexReplacesAnExclusiveBagWholeAndGoesOnWritingIt) {
  if (!dbftest::real_index_bags()) GTEST_SKIP();
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "compartida" : "exclusiva");
    std::filesystem::remove(cdx());
    {
      dbf::WorkArea& a = make(200, shared);
      a.order_create(cdx(), "COD", "COD", "", false);
      a.order_create(cdx(), "MONTO", "MONTO", "!DELETED()", false);
      dbf::workareas().close_all();
    }
    ASSERT_EQ(::chmod(cdx().c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(cdx().c_str(), &before), 0);
    dbf::OpenOptions opt;
    opt.shared = shared;
    dbf::WorkArea& b = dbf::workareas().open(dbf(), "MOV", opt);
    b.order_list_add(cdx());
    b.reindex();
    struct stat after {};
    ASSERT_EQ(::stat(cdx().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino != before.st_ino, !shared);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_FALSE(std::filesystem::exists(dbf::cdx::CdxFile::work_path(cdx())));
    ASSERT_TRUE(b.append_blank());
    b.put(0, Value::str("NUEVO"));
    b.commit();
    dbf::workareas().close_all();
    dbf::WorkArea& c = dbf::workareas().open(dbf(), "MOV", opt);
    c.order_list_add(cdx());
    c.set_order(1);
    EXPECT_TRUE(c.seek(Value::str("NUEVO"), false));
    EXPECT_EQ(c.recno(), c.record_count());
    dbf::workareas().close_all();
    EXPECT_EQ(check(), std::vector<std::string>{});
    std::filesystem::remove(dbf());
  }
}
