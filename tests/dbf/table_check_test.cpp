// The consistency check and the order listing: the fixture's tags walk as
// the other engine walked them (once a bag that reads CDX files is built
// in), and a damaged tag or memo reference is reported.
#include <fstream>
#include <sstream>

#include "fixtures.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"

namespace {

using xb::Value;

class TableCheck : public dbftest::EngineTest {};

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST_F(TableCheck, FixtureTagsWalkAsTheOtherEngineWalkedThem) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  if (!dbftest::real_index_bags()) GTEST_SKIP() << "no CDX reader in this build";
  for (const char* tag : {"CODIGO", "NOMBRE", "SALDO", "FECHA", "FECCOD", "NIVELU", "CODDESC", "RECNO"}) {
    std::string lower = tag;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ifstream in(dbftest::fixture("order-" + lower + ".txt"), std::ios::binary);
    auto want = lines_of(std::string(std::istreambuf_iterator<char>(in), {}));
    std::ostringstream got_text;
    dbf::dump_order(dbftest::fixture("cuentas.dbf"), dbftest::fixture("cuentasx.cdx"), tag, got_text);
    auto got = lines_of(got_text.str());
    ASSERT_EQ(got.size(), want.size()) << tag;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << tag << " line " << i + 1;
  }
  // Every tag holds exactly the keys its expression gives, except that the
  // other engine's Upper() left accented letters alone ("ÑANDú") where ours
  // upper-cases them, so NOMBRE's stored keys differ for those records.
  for (auto& p : dbf::check_table(dbftest::fixture("cuentas.dbf"), {dbftest::fixture("cuentasx.cdx")}))
    EXPECT_NE(p.find("NOMBRE"), std::string::npos) << p;
}

TEST_F(TableCheck, ReportsWrongTagEntriesAndBadMemoReferences) {
  dbf::Table::create(dir.file("t.dbf"), {{"COD", 'C', 4, 0, 0}, {"NOTA", 'M', 10, 0, 0}});
  {
    dbf::OpenOptions opt;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("t.dbf"), "", opt);
    for (int i = 1; i <= 20; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(std::to_string(100 - i)));
      a.put(1, Value::memo("nota " + std::to_string(i)));
    }
    a.order_create(dir.file("t.cdx"), "COD", "COD", "", false);
    dbf::workareas().close_all();
  }
  EXPECT_EQ(dbf::check_table(dir.file("t.dbf"), {dir.file("t.cdx")}), std::vector<std::string>{});
  std::ostringstream dump;
  dbf::dump_order(dir.file("t.dbf"), dir.file("t.cdx"), "COD", dump);
  EXPECT_EQ(dump.str().substr(0, 29), "# tag COD key COD for \n20 80 ");

  {
    auto bag = dbf::open_index_bag(dir.file("t.cdx"), false, false);
    bag->tag("COD")->insert(dbf::Entry{"9999", 3});
    bag->flush();
  }
  auto problems = dbf::check_table(dir.file("t.dbf"), {dir.file("t.cdx")});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("COD"), std::string::npos);

  // A memo reference past the end of the memo file.
  {
    auto t = dbf::Table::open(dir.file("t.dbf"), false, false);
    std::string rec;
    ASSERT_TRUE(t->read_record(5, rec));
    dbf::set_memo_block(t->fields()[1], rec.data(), 999999);
    t->write_record(5, rec);
  }
  problems = dbf::check_table(dir.file("t.dbf"), {});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("registro 5"), std::string::npos);
}

}  // namespace
