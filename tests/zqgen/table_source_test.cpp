/*
 * Tests parse_table_source and write_table. A row's values are split on '|', where "\|" stands for
 * a literal bar and "\n" for a line break inside a memo. A row may leave its last fields out, and
 * dates are accepted both as dd-mm-yyyy and as yyyymmdd. write_table creates the table and builds
 * each listed index. Error messages must carry file:line.
 */
#include "table_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/engine.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;

class TableSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    dbf::init_engine();
    dir = fs::temp_directory_path() / ("zqgen_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(TableSourceTest, WritesFieldsRowsAndIndexes) {
  const char* text =
      "# catálogo\n"
      "field NOMBRE C 20\n"
      "field SALDO N 12 2\n"
      "field FECHA D 8\n"
      "field ACTIVO L 1\n"
      "field NOTA M 10\n"
      "row Compañía \\| Uno | 1234.5 | 31-12-2024 | T | línea 1\\nlínea 2\n"
      "row Beta | -2 | 20250102\n"
      "index prueba.cdx NOMBRE UPPER(NOMBRE) for !Deleted()\n";
  zqgen::TableSource src = zqgen::parse_table_source(text, "t.tbl");
  ASSERT_EQ(src.fields.size(), 5u);
  ASSERT_EQ(src.rows.size(), 2u);
  zqgen::write_table(src, (dir / "prueba.dbf").string());

  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& wa = dbf::workareas().open((dir / "prueba.dbf").string(), "P", opt);
  wa.order_list_add((dir / "prueba.cdx").string());
  // The UPPER(NOMBRE) order puts Beta ahead of Compañía, and character values are padded with
  // spaces to the field's width of 20.
  wa.set_order(1);
  wa.go_top();
  EXPECT_EQ(wa.get(0).s(), "Beta                ");
  EXPECT_DOUBLE_EQ(wa.get(1).n(), -2);
  wa.skip(1);
  // The literal is CP1252, as the table holds it.
  EXPECT_EQ(wa.get(0).s(), "Compañía | Uno      ");
  EXPECT_DOUBLE_EQ(wa.get(1).n(), 1234.5);
  EXPECT_TRUE(wa.get(3).l());
  EXPECT_EQ(wa.get(4).s(), "línea 1\nlínea 2");
}

// The cases are: a row before any field, a row with more values than fields, a value too long once
// converted, an unknown type, and an unknown keyword. A source with no fields is reported with
// just the file name.
TEST_F(TableSourceTest, ErrorsNameTheFileAndLine) {
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"row a\n", "x.tbl:1"},
      {"field A C 5\nrow a | b\n", "x.tbl:2"},
      // A UTF-8 source: "añosss" is six characters in CP1252 (the "ñ" is
      // one) for a field of five; "añós" fits.
      {"field A C 5\nfield B N 3\nrow a\xC3\xB1\xC3\xB3s | 1\nrow a\xC3\xB1osss | 2\n", "x.tbl:4"},
      {"field A Q 5\n", "x.tbl:1"},
      {"field A C 5\nbogus\n", "x.tbl:2"},
      {"# nothing\n", "x.tbl"},
  };
  for (const auto& c : cases) {
    try {
      zqgen::parse_table_source(c.text, "x.tbl");
      ADD_FAILURE() << c.text;
    } catch (const zqgen::SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

}  // namespace
