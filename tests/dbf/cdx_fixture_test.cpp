// Reads the compound index written by another engine and compares every tag
// with the order that engine walked (order-<tag>.txt).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fixtures.h"
#include "dbf/cdx_check.h"
#include "dbf/index_bag.h"
#include "dbf/key_codec.h"
#include "xbase/dates.h"

namespace {

const std::string kDir = std::string(ZQ_FIXTURES) + "/xbase-files/";

struct OrderLine {
  uint32_t recno;
  std::string key;  // as the order file shows it
};

// Builds the file name from the tag in lower case, for example FECCOD reads order-feccod.txt, and
// skips blank lines and lines starting with '#'.
std::vector<OrderLine> read_order(const std::string& tag) {
  std::string name = tag;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::ifstream in(kDir + "order-" + name + ".txt", std::ios::binary);
  std::vector<OrderLine> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t sp = line.find(' ');
    // Splits each line at its first space only, so a key that starts with blanks keeps them: "12
    // 100" gives record 12 with key "  100".
    out.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, sp))), line.substr(sp + 1)});
  }
  return out;
}

// Renders a decoded key the way the order file prints it, so the walk can be compared as text.
std::string key_text(const dbf::Entry& e, char type) {
  xb::Value v = dbf::decode_key(e.key, type);
  if (type == 'N') {
    char buf[64];
    // Right-aligns to 13 columns with two decimals: -1234.5 becomes five spaces followed by
    // "-1234.50".
    std::snprintf(buf, sizeof buf, "%13.2f", v.n());
    return buf;
  }
  if (type == 'D') {
    // Day 0 is a blank date, which the order file writes as this dashed blank pattern instead of a
    // date.
    if (v.d() == 0) return "  -  -    ";
    int y, m, d;
    xb::day_to_ymd(v.d(), y, m, d);
    char buf[32];
    // Day, month, year order: 1 June 2024 prints as "01-06-2024".
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
    return buf;
  }
  return v.s();
}

struct Expect {
  const char* name;
  const char* key_expr;
  const char* for_expr;
  char type;
  int length;
  bool unique, descending;
};

// Listed in the order the tags were created, since the first test matches them to the bag by
// index.
const Expect kTags[] = {
    {"CODIGO", "CODIGO", "!Deleted()", 'C', 15, false, false},
    {"NOMBRE", "Upper( NOMBRE )", "!Deleted()", 'C', 40, false, false},
    {"SALDO", "SALDO", "", 'N', 8, false, false},
    {"FECHA", "FECHA", "", 'D', 8, false, false},
    {"FECCOD", "DToS( FECHA ) + CODIGO", "!Deleted()", 'C', 23, false, false},
    {"NIVELU", "NIVEL", "", 'N', 8, true, false},
    {"CODDESC", "CODIGO", "", 'C', 15, false, true},
    {"RECNO", "Str( RecNo(), 5, 0 )", "ACTIVO", 'C', 5, false, false},
};

class FixtureBag : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Opened once for the whole suite with read-only set, which the last test relies on. When the
    // fixtures are missing, bag_ stays null and SetUp skips every test before it is used.
    if (zqtest::fixtures_present()) bag_ = dbf::open_index_bag(kDir + "cuentasx.cdx", true).release();
  }
  void SetUp() override { ZQ_SKIP_WITHOUT_FIXTURES(); }
  static void TearDownTestSuite() {
    delete bag_;
    bag_ = nullptr;
  }
  static dbf::IndexBag* bag_;
};
dbf::IndexBag* FixtureBag::bag_ = nullptr;

TEST_F(FixtureBag, TagsInCreationOrderWithTheirExpressionsAndOptions) {
  ASSERT_EQ(bag_->tag_count(), 8);
  for (int i = 0; i < 8; ++i) {
    const Expect& x = kTags[i];
    dbf::Tag* t = bag_->tag(i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->info().name, x.name);
    EXPECT_EQ(t->info().key_expr, x.key_expr);
    EXPECT_EQ(t->info().for_expr, x.for_expr);
    EXPECT_EQ(t->info().key_type, x.type) << x.name;
    EXPECT_EQ(t->info().key_length, x.length) << x.name;
    EXPECT_EQ(t->info().unique, x.unique);
    EXPECT_EQ(t->info().descending, x.descending);
    // Looks FECHA up by its lower-case name, so this passes only if lookup by name ignores case.
    EXPECT_EQ(bag_->tag(std::string(x.name) == "FECHA" ? "fecha" : x.name), t);
  }
  EXPECT_EQ(bag_->tag("NOSUCH"), nullptr);
}

TEST_F(FixtureBag, EveryTagWalksExactlyItsOrderBothWays) {
  for (const Expect& x : kTags) {
    SCOPED_TRACE(x.name);
    dbf::Tag* t = bag_->tag(x.name);
    auto want = read_order(x.name);
    ASSERT_FALSE(want.empty());
    std::vector<dbf::Entry> got;
    // Follows first/after until the optional comes back empty, collecting the whole forward order.
    for (auto e = t->first(); e; e = t->after(*e)) got.push_back(*e);
    ASSERT_EQ(got.size(), want.size());
    size_t bad = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i].recno != want[i].recno || key_text(got[i], x.type) != want[i].key) {
        // Reports at most four mismatches so one shifted entry does not flood the log, but counts
        // them all.
        if (++bad < 5) {
          ADD_FAILURE() << i << ": " << got[i].recno << " '" << key_text(got[i], x.type) << "' want "
                        << want[i].recno << " '" << want[i].key << "'";
        }
      }
    }
    EXPECT_EQ(bad, 0u);
    // The backward walk must visit the same records in reverse, and the assert stops the index
    // before it drops below zero.
    size_t i = got.size();
    for (auto e = t->last(); e; e = t->before(*e)) {
      ASSERT_GT(i, 0u);
      --i;
      ASSERT_EQ(e->recno, got[i].recno);
    }
    EXPECT_EQ(i, 0u);
    // Empty bounds on both sides mean an unbounded scope, so the count must equal the whole walk.
    EXPECT_EQ(t->count("", ""), got.size());
  }
}

// Expected answers computed from the order file: `cmp` compares a key's
// prefix with the sought text.
int prefix_cmp(const std::string& key, const std::string& p) {
  // Compares only the first p.size() bytes of the key, so an empty p matches every key and "01"
  // matches "010001".
  return key.compare(0, p.size(), p) < 0 ? -1 : key.compare(0, p.size(), p) > 0 ? 1 : 0;
}

TEST_F(FixtureBag, SeeksOfPartialKeysLandWhereTheOrderSays) {
  const std::map<std::string, std::vector<std::string>> probes = {
      {"CODIGO", {"0", "01", "010", "0100", "010001", "019999", "02", "020010.", "2", "", "000000"}},
      {"CODDESC", {"0", "01", "0100", "010001", "019999", "020010.", "2", "000000", "000001"}},
      {"NOMBRE", {"CUENTA 1", "CUENTA 99", "ÁLVAREZ 5", "ÑAND", "Z", "A", "CUENTA 20000"}},
      {"FECCOD", {"2024", "20240315", "20241231", "        ", "2026", "1999"}},
      {"RECNO", {"    3", "  100", "19998", "20000", " 5000"}},
  };
  for (auto& [tag, prefixes] : probes) {
    dbf::Tag* t = bag_->tag(tag);
    auto order = read_order(tag);
    bool desc = t->info().descending;
    for (const std::string& p : prefixes) {
      SCOPED_TRACE(tag + " '" + p + "'");
      // seek: first in tag order at or after p; seek_last: last at or before p.
      std::optional<uint32_t> first, last;
      for (auto& o : order) {
        int c = prefix_cmp(o.key, p);
        // On a descending tag the order runs from high to low, so "at or after p" in tag order
        // means a prefix that compares at or below p.
        if (!first && (desc ? c <= 0 : c >= 0)) first = o.recno;
        // Keeps overwriting, so the last entry in the order that still satisfies the test wins.
        if (desc ? c >= 0 : c <= 0) last = o.recno;
      }
      auto s = t->seek(p);
      ASSERT_EQ(s.has_value(), first.has_value());
      if (s) {
        EXPECT_EQ(s->recno, *first);
      }
      auto sl = t->seek_last(p);
      ASSERT_EQ(sl.has_value(), last.has_value());
      if (sl) {
        EXPECT_EQ(sl->recno, *last);
      }
    }
  }
}

TEST_F(FixtureBag, NumericAndDateSeeksUseTheEncodedKey) {
  struct Case {
    const char* tag;
    xb::Value v;
  };
  const Case cases[] = {
      {"SALDO", xb::Value::num(0)},      {"SALDO", xb::Value::num(-5000)}, {"SALDO", xb::Value::num(-1234.5)},
      {"SALDO", xb::Value::num(99999)},  {"NIVELU", xb::Value::num(3)},    {"NIVELU", xb::Value::num(2.5)},
      {"FECHA", xb::Value::date(0)},     {"FECHA", xb::Value::date(xb::ymd_to_day(2024, 6, 1))},
      {"FECHA", xb::Value::date(xb::ymd_to_day(2030, 1, 1))},
  };
  for (const Case& c : cases) {
    dbf::Tag* t = bag_->tag(c.tag);
    // Seeks use the stored 8-byte encoding of the value, not its printed text.
    std::string key = dbf::encode_key(c.v, t->info().key_type, 8);
    // The cache is static and keyed by tag, so each tag is walked once even though SALDO appears
    // in four cases.
    static std::map<std::string, std::vector<dbf::Entry>> walks;
    auto& all = walks[c.tag];
    if (all.empty()) {
      for (auto e = t->first(); e; e = t->after(*e)) all.push_back(*e);
    }
    std::optional<uint32_t> want;
    for (auto& e : all) {
      // Encoded keys sort as bytes, so the first walked key at or above the encoded value is where
      // seek must land.
      if (e.key >= key) {
        want = e.recno;
        break;
      }
    }
    auto s = t->seek(key);
    ASSERT_EQ(s.has_value(), want.has_value()) << c.tag;
    if (s) {
      EXPECT_EQ(s->recno, *want) << c.tag;
    }
  }
}

TEST_F(FixtureBag, CountsAndPositionsWithinScopes) {
  struct Case {
    const char* tag;
    std::string lo, hi;
  };
  const Case cases[] = {{"CODIGO", "005", "010"}, {"CODIGO", "", "001"},  {"CODIGO", "019", ""},
                        {"CODDESC", "005", "010"}, {"FECCOD", "2024", "2024"}, {"RECNO", "  100", " 5000"},
                        {"CODIGO", "010", "005"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.lo + ".." + c.hi);
    dbf::Tag* t = bag_->tag(c.tag);
    auto order = read_order(c.tag);
    std::vector<uint32_t> in;
    for (auto& o : order) {
      // Both bounds are inclusive on the key prefix, and an empty bound leaves that side open. The
      // last case has lo above hi, so nothing falls in scope and the count must be 0.
      if ((c.lo.empty() || prefix_cmp(o.key, c.lo) >= 0) && (c.hi.empty() || prefix_cmp(o.key, c.hi) <= 0))
        in.push_back(o.recno);
    }
    EXPECT_EQ(t->count(c.lo, c.hi), in.size());
    // Samples about seven positions spread across the scope, with a step of at least 1 for small
    // scopes.
    for (size_t i = 0; i < in.size(); i += std::max<size_t>(1, in.size() / 7)) {
      std::string key;
      for (auto& o : order) {
        if (o.recno == in[i]) key = o.key;
      }
      // Positions are 1-based within the scope, so the i-th scoped record must report i + 1.
      EXPECT_EQ(t->position({key, in[i]}, c.lo, c.hi), i + 1);
    }
    // A key outside every scope reports position 0.
    EXPECT_EQ(t->position({"999999", 1}, c.lo, c.hi), 0u);
  }
}

TEST(FixtureKeyType, TheWorkAreaCanCorrectAGuessedKeyType) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  auto bag = dbf::open_index_bag(kDir + "cuentasx.cdx", true);
  dbf::Tag* t = bag->tag("SALDO");
  ASSERT_EQ(t->info().key_type, 'N');
  auto before = t->first();
  // Changes only how the stored bytes are read, so the first entry in the walk stays the same
  // record.
  t->set_key_type('D');  // same bytes, read as dates
  EXPECT_EQ(t->info().key_type, 'D');
  EXPECT_EQ(t->first()->recno, before->recno);
  t->set_key_type('C');  // text keys are padded with blanks instead of zeros
  EXPECT_EQ(t->info().key_type, 'C');
  // Reading the keys as text must still count all 20000 entries.
  EXPECT_EQ(t->count("", ""), 20000u);
}

TEST(FixtureBagCopy, SharedWritesKeepTheOtherEnginesHeaderBytes) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  // The other engine keeps bytes of its own in the bag header's reserved
  // area (16-23); our shared commits note their pages further on.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zq-fixcopy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "cuentasx.cdx").string();
  std::filesystem::copy_file(kDir + "cuentasx.cdx", path, std::filesystem::copy_options::overwrite_existing);
  const auto head = [&] {
    std::ifstream in(path, std::ios::binary);
    std::string b(512, '\0');
    in.read(b.data(), 512);
    return b;
  };
  const std::string before = head();
  {
    auto a = dbf::open_index_bag(path, false);
    auto b = dbf::open_index_bag(path, false);  // a second handle makes the commits shared ones
    // Adds keys ZZ0 to ZZ39 padded to 15 bytes with blanks, with record numbers 30000 to 30039.
    for (uint32_t r = 0; r < 40; ++r) a->tag("CODIGO")->insert({dbf::fit_key("ZZ" + std::to_string(r), 15, ' '), 30000 + r});
    // The second handle must see what the first one wrote.
    EXPECT_TRUE(b->tag("CODIGO")->seek(dbf::fit_key("ZZ39", 15, ' ')));
  }
  // Reread only after both handles have gone out of scope, so their commits have been written.
  const std::string after = head();
  // Only the other engine's reserved bytes 16-23 and the tail from byte 484 to 512 must survive
  // unchanged.
  EXPECT_EQ(after.substr(16, 8), before.substr(16, 8));
  EXPECT_EQ(after.substr(484), before.substr(484));
  // The copy must still pass the structural check after the shared commits.
  EXPECT_TRUE(dbf::check_index_file(path).ok());
  std::filesystem::remove_all(dir);
}

TEST_F(FixtureBag, WritesAreRefusedOnAReadOnlyBag) {
  dbf::Tag* t = bag_->tag("CODIGO");
  // The bag was opened read-only for the suite, so both an insert and a tag removal must throw.
  EXPECT_THROW(t->insert({"X", 1}), dbf::DbfError);
  EXPECT_THROW(bag_->remove_tag("CODIGO"), dbf::DbfError);
}

}  // namespace
