/*
 * Tests how schema sources are read and written. parse_schema_source turns the table, field,
 * index, sample and row lines into a SchemaSource. write_schemas then builds the empty template
 * table, the dictionary ZQorg.ini with one row per template and its ZQorg.cdx, and the sample
 * tables under PRUEBA. The fixture starts the runtime and the dbf engine, and uses a folder named
 * after the process id. Before removing that folder, it closes every work area.
 */
#include "schema_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "table_source.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;

class SchemaSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    dbf::init_engine();
    dir = fs::temp_directory_path() / ("zqgen_schema_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(SchemaSourceTest, WritesTemplateDictionaryRowAndSampleTable) {
  // The template name is the last part of the source path with ".schema" taken off, so it comes
  // out as "ZQdaacon.org".
  auto s = zqgen::parse_schema_source(
      "# saldos\n"
      "table ZQDAACON.??\n"
      "field saldo_ant N 16 2\n"
      "field nota M 4\n"
      "field fecha D 3\n"
      "index ZQDAACOX.?? RECNO STR(RECNO(),5,0)\n"
      "sample ZQDAACON.00\n",
      "install/schema/ZQdaacon.org.schema");
  EXPECT_EQ(s.template_name, "ZQdaacon.org");
  // Names upper-cased, widths as the engine makes them.
  EXPECT_EQ(zqgen::structure_literal(s.fields), "{{\"SALDO_ANT\",\"N\",16,2},{\"NOTA\",\"M\",10,0},{\"FECHA\",\"D\",8,0}}");
  zqgen::write_schemas({s}, dir.string());
  EXPECT_EQ(dbf::Table::open((dir / "ZQdaacon.org").string(), true, true)->fields().size(), 3u);
  EXPECT_EQ(dbf::Table::open((dir / "PRUEBA/ZQDAACON.00").string(), true, true)->fields().size(), 3u);
  EXPECT_TRUE(fs::exists(dir / "PRUEBA/ZQDAACON.00.fpt"));
  auto dict = dbf::Table::open((dir / "ZQorg.ini").string(), true, true);
  ASSERT_EQ(dict->record_count(), 1u);
  std::string rec;
  EXPECT_TRUE(dict->read_record(1, rec));
  // Only the first field, the character one, is decoded without a memo file. The second field
  // holds the structure literal and is read through dict->memo().
  EXPECT_EQ(dbf::decode_field(dict->fields()[0], rec.data(), nullptr).s().substr(0, 12), "ZQDAACON.ORG");
  EXPECT_EQ(dbf::decode_field(dict->fields()[1], rec.data(), dict->memo()).s(), zqgen::structure_literal(s.fields));
  EXPECT_TRUE(fs::exists(dir / "ZQorg.cdx"));
}

TEST_F(SchemaSourceTest, SampleTablesGetTheRowsAndTheirBags) {
  auto s = zqgen::parse_schema_source(
      "table ZQMAE.DBF\n"
      "field aplica C 1\n"
      "field codigo C 20\n"
      "index ZQMAEX1.CDX APLICA APLICA+CODIGO\n"
      "index ZQMAEX9.?? OTRA CODIGO\n"
      "sample ZQMAE.DBF\n"
      "row  | 1.1.05.\n"
      "row B | 1.1.10.05\n",
      "ZQmae.org.schema");
  zqgen::write_schemas({s}, dir.string());
  // The template itself stays empty; the sample holds the rows, found by key.
  EXPECT_EQ(dbf::Table::open((dir / "ZQmae.org").string(), true, true)->record_count(), 0u);
  dbf::OpenOptions opt;
  dbf::WorkArea& wa = dbf::workareas().open((dir / "PRUEBA/ZQMAE.DBF").string(), "M", opt);
  EXPECT_EQ(wa.record_count(), 2u);
  wa.order_list_add((dir / "PRUEBA/ZQMAEX1.CDX").string());
  wa.set_order(1);
  EXPECT_TRUE(wa.seek(xb::Value::str("B1.1.10.05"), false));
  EXPECT_EQ(wa.recno(), 2u);
  // A period bag has no meaning for a sample without a period extension.
  EXPECT_FALSE(fs::exists(dir / "PRUEBA/ZQMAEX9.DB"));
}

// A missing width and an unknown keyword are reported with their line. The other two cases are
// checked only for the file name.
TEST_F(SchemaSourceTest, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"field A C\n", "x.org.schema:1"},
      {"field A C 10\nfrobnicate\n", "x.org.schema:2"},
      {"# sin campos\n", "x.org.schema"},
      {"field A Z 10\n", "x.org.schema"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      zqgen::parse_schema_source(c.text, "x.org.schema");
      ADD_FAILURE() << "no error";
    } catch (const zqgen::SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
