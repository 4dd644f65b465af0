// Seeks in the fixture's bag land where the other engine's order says:
// the first entry at or after the key whose record is visible. Runs once a
// bag that reads CDX files is built in.
#include <fstream>
#include <sstream>

#include "fixtures.h"
#include "dbf_test_util.h"
#include "xbase/dates.h"

namespace {

using xb::Value;

// One row of the other engine's order dump: the record number, then the key text exactly as
// written after the first space.
struct Line {
  uint32_t recno;
  std::string key;
};

// Blank lines and lines starting with '#' are skipped; the key keeps any trailing spaces, because
// the rest of the line is taken whole.
std::vector<Line> order_file(const std::string& tag) {
  std::ifstream in(dbftest::fixture("order-" + tag + ".txt"), std::ios::binary);
  std::vector<Line> out;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    size_t sp = l.find(' ');
    out.push_back({static_cast<uint32_t>(std::stoul(l.substr(0, sp))), l.substr(sp + 1)});
  }
  return out;
}

class FixtureSeek : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ZQ_SKIP_WITHOUT_FIXTURES();
  }
  // Opens the fixture read-only, adds its bag and makes the tag named `tag` the controlling order.
  dbf::WorkArea& open_with(const char* tag) {
    dbf::OpenOptions opt;
    opt.read_only = true;
    dbf::WorkArea& a = dbf::workareas().open(dbftest::fixture("cuentas.dbf"), "", opt);
    a.order_list_add(dbftest::fixture("cuentasx.cdx"));
    a.set_order(a.order_number(tag));
    return a;
  }
};

TEST_F(FixtureSeek, CharacterKeysFullAndPartial) {
  if (!dbftest::real_index_bags()) GTEST_SKIP() << "no CDX reader in this build";
  dbf::WorkArea& a = open_with("CODIGO");
  auto lines = order_file("codigo");
  // For example, "019584." matches record 5's code exactly, and "999" sorts after every code (all
  // are below 020011), so it finds nothing and the soft seek leaves EOF.
  for (const char* prefix : {"000013", "0100", "019584.", "01", "999", "0000"}) {
    std::string p = prefix;
    const Line* want = nullptr;
    for (auto& l : lines)
      if (l.key.compare(0, p.size(), p) >= 0 && l.recno % 17 != 0) {
        want = &l;
        break;
      }
    // The seek succeeds only if that entry actually starts with the prefix; otherwise the soft
    // seek still stops on it.
    bool hit = want && want->key.compare(0, p.size(), p) == 0;
    EXPECT_EQ(a.seek(Value::str(p), true), hit) << p;
    if (want) {
      EXPECT_EQ(a.recno(), want->recno) << p;
    } else {
      EXPECT_TRUE(a.eof()) << p;
    }
  }
}

TEST_F(FixtureSeek, NumericAndDateKeys) {
  if (!dbftest::real_index_bags()) GTEST_SKIP() << "no CDX reader in this build";
  // Deleted records are shown, so the dump's first and last lines, and its line count, match the
  // tag as navigation sees it.
  xb::settings().deleted = false;
  {
    dbf::WorkArea& a = open_with("SALDO");
    auto lines = order_file("saldo");
    // -5000 is the lowest amount (every i % 997 == 0); amounts go up in steps of 10.25, so -4999
    // is missing and the soft seek stops on -4989.75.
    EXPECT_TRUE(a.seek(Value::num(-5000), false));
    EXPECT_EQ(a.recno(), lines.front().recno);
    EXPECT_FALSE(a.seek(Value::num(-4999), true));  // soft: the next amount up
    EXPECT_DOUBLE_EQ(a.get(2).n(), -4989.75);
    a.go_bottom();
    EXPECT_EQ(a.recno(), lines.back().recno);
    dbf::workareas().close_all();
  }
  dbf::WorkArea& a = open_with("FECHA");
  auto lines = order_file("fecha");
  EXPECT_TRUE(a.seek(Value::date(xb::ymd_to_day(2024, 1, 1)), false));
  const Line* first = nullptr;
  for (auto& l : lines)
    if (l.key == "01-01-2024") {
      first = &l;
      break;
    }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(a.recno(), first->recno);
  // With nothing hidden and no scope, the tag's key count equals the number of lines in the dump.
  EXPECT_EQ(a.key_count(), lines.size());
}

}  // namespace
