// A bag whose tag's key or FOR text would do more than compute a value is
// refused before the text ever runs: when a work area adds it, when the
// consistency check (and zqtool dbf check) opens it, and when a program
// would create such a tag. The file the key would erase is left whole.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf_test_util.h"

namespace {

using xb::Value;

constexpr const char* kRefused = "La etiqueta CODIGO usa FERASE, que no se permite en un índice";

class KeyGuard : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dbf::Table::create(dir.file("clientes.dbf"), {{"CODIGO", 'C', 6, 0, 0}});
    dbf::WorkArea& a = dbf::workareas().open(dir.file("clientes.dbf"), "", {});
    for (const char* code : {"C2", "C1"}) {
      ASSERT_TRUE(a.append_blank());
      a.put(0, Value::str(code));
    }
    dbf::workareas().close_all();
    dbftest::spit(victim(), "no me borre");
  }
  std::string victim() const { return dir.file("victim.txt"); }

  // A bag as another program could leave it: one tag whose texts are given,
  // written through the bag itself, which stores whatever it is told.
  void write_bag(const std::string& key, const std::string& for_text = {}) {
    auto bag = dbf::open_index_bag(dir.file("clientes.cdx"), false, true);
    dbf::TagInfo info;
    info.name = "CODIGO";
    info.key_expr = key;
    info.for_expr = for_text;
    info.key_length = 6;
    bag->create_tag(info, {{"C1    ", 2}, {"C2    ", 1}});
    bag->flush();
  }
};

TEST_F(KeyGuard, ABagWhoseTextsCallFeraseIsRefusedAtOpenAndByTheCheck) {
  if (!dbftest::real_index_bags()) GTEST_SKIP() << "no CDX reader in this build";
  const std::string erase = "LEFT(STR(FERASE(\"" + victim() + "\")),0)";
  const struct {
    const char* where;
    std::string key, for_text;
  } cases[] = {{"key", "CODIGO+" + erase, ""}, {"FOR", "CODIGO", "EMPTY(" + erase + ")"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    std::filesystem::remove(dir.file("clientes.cdx"));
    write_bag(c.key, c.for_text);
    dbf::WorkArea& a = dbf::workareas().open(dir.file("clientes.dbf"), "", {});
    try {
      a.order_list_add(dir.file("clientes.cdx"));
      ADD_FAILURE() << "the bag was taken";
    } catch (const dbf::DbfError& e) {
      EXPECT_NE(std::string(e.what()).find(kRefused), std::string::npos) << e.what();
    }
    EXPECT_EQ(a.order_count(), 0);
    // Writes go on without the refused bag, which nothing evaluates.
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str("C3"));
    dbf::workareas().close_all();
    const auto problems = dbf::check_table(dir.file("clientes.dbf"), {dir.file("clientes.cdx")});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(kRefused), std::string::npos) << problems[0];
    EXPECT_EQ(dbftest::slurp(victim()), "no me borre");
  }
}

TEST_F(KeyGuard, ZqtoolDbfCheckTellsTheRefusalAndLeavesTheVictim) {
  if (!dbftest::real_index_bags()) GTEST_SKIP() << "no CDX reader in this build";
  const std::string tool = std::string(ZQ_BINARY_DIR) + "/tools/zqtool";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "zqtool not built";
  write_bag("CODIGO+LEFT(STR(FERASE(\"victim.txt\")),0)");
  std::string out;
  FILE* p = popen(("cd '" + dir.path() + "' && " + tool + " dbf check clientes.dbf --index clientes.cdx 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
  EXPECT_NE(out.find(xb::cp1252_to_utf8(kRefused)), std::string::npos) << out;
  EXPECT_EQ(dbftest::slurp(victim()), "no me borre");
}

TEST_F(KeyGuard, ATagThatWouldBeRefusedIsNeverCreated) {
  dbf::WorkArea& a = dbf::workareas().open(dir.file("clientes.dbf"), "", {});
  EXPECT_THROW(a.order_create(dir.file("clientes.cdx"), "CODIGO", "CODIGO+LEFT(STR(FERASE(\"" + victim() + "\")),0)",
                              "", false),
               dbf::DbfError);
  EXPECT_FALSE(std::filesystem::exists(dir.file("clientes.cdx")));
  EXPECT_FALSE(a.table().file_locked()) << "the refusal takes no lock";
  EXPECT_EQ(dbftest::slurp(victim()), "no me borre");
  // The table's own key, the same bag: built as always.
  a.order_create(dir.file("clientes.cdx"), "CODIGO", "UPPER(CODIGO)", "!DELETED()", false);
  EXPECT_EQ(a.key_count(), 2u);
}

}  // namespace
