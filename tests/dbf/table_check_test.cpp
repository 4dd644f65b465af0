// The consistency check and the order listing: the fixture's tags walk as
// the other engine walked them (once a bag that reads CDX files is built
// in), and a damaged tag or memo reference is reported.
#include <fstream>
#include <sstream>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "xbase/codepage.h"
#include "dbf_test_util.h"

namespace {

using xb::Value;

class TableCheck : public dbftest::EngineTest {};

TEST_F(TableCheck, FixtureTagsWalkAsTheOtherEngineWalkedThem) {
  if (!dbftest::real_index_bags()) GTEST_SKIP() << "no CDX reader in this build";
  for (const char* tag : {"CODIGO", "NOMBRE", "SALDO", "FECHA", "FECCOD", "NIVELU", "CODDESC", "RECNO"}) {
    std::string lower = tag;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ifstream in(dbftest::fixture("order-" + lower + ".txt"));
    std::string want(std::istreambuf_iterator<char>(in), {});
    std::ostringstream got;
    dbf::dump_order(dbftest::fixture("cuentas.dbf"), dbftest::fixture("cuentasx.cdx"), tag, got);
    // The listing is for the terminal (UTF-8); the fixture is CP1252.
    EXPECT_EQ(got.str(), xb::cp1252_to_utf8(want)) << tag;
  }
  // The other engine's Upper() changed only a to z, so its NOMBRE keys keep
  // "ú" where ours say "Ú": our check reports that tag, and only that one.
  auto problems = dbf::check_table(dbftest::fixture("cuentas.dbf"), {dbftest::fixture("cuentasx.cdx")});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("etiqueta NOMBRE: clave distinta", 0), 0u) << problems[0];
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
