/*
 * Tests pack_script_library. Each .zqs file in the source folder becomes a record of ZQFuente.dbf,
 * and its text is appended to ZQFuente.dbt. Files with other extensions are skipped. SetUp first
 * writes ZQFuente.dbf into the output folder from the installed table source, and the packer then
 * works in that same folder.
 */
#include "script_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "table_source.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;

class ScriptLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    dbf::init_engine();
    dir = fs::temp_directory_path() / ("zqgen_lib_" + std::to_string(::getpid()));
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "out");
    std::ifstream in(fs::path(ZQ_SOURCE_DIR) / "install" / "ZQFuente.dbf.tbl", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    zqgen::write_table(zqgen::parse_table_source(text.str(), "ZQFuente.dbf.tbl"), (dir / "out" / "ZQFuente.dbf").string());
  }
  void TearDown() override {
    dbf::workareas().close_all();
    fs::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / "src" / name, std::ios::binary) << text;
  }
  fs::path dir;
};

// Scripts are packed in name order, so ABC comes first and its "x := 2\r\n" takes bytes 0 to 7.
// That puts ZQtask1 at offset 8. Lone LF line ends become CR LF, and existing CR LF pairs are
// kept.
TEST_F(ScriptLibraryTest, PacksEachScriptWithItsOffsetAndLengthInCrLfCp1252) {
  write("ZQtask1.zqs", "nA := 1\nnB := \"A\xC3\xB1o\"\n");  // UTF-8 source
  write("ABC.zqs", "x := 2\r\n");
  write("notas.txt", "not a script");
  zqgen::pack_script_library((dir / "src").string(), (dir / "out").string());

  std::ifstream in(dir / "out" / "ZQFuente.dbt", std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  const std::string texts = raw.str();
  EXPECT_EQ(texts, "x := 2\r\nnA := 1\r\nnB := \"Año\"\r\n");  // name order, CP1252 bytes

  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open((dir / "out" / "ZQFuente.dbf").string(), "LIB", opt);
  a.order_list_add((dir / "out" / "ZQFUENTE.CDX").string());
  ASSERT_TRUE(a.set_order(a.order_number("NOMBRE")));
  // The key is the script name in upper case, padded with spaces to twelve characters.
  ASSERT_TRUE(a.seek(xb::Value::str("ZQTASK1     "), false));
  // BEGIN is an offset counted from zero into the dbt bytes, and LENGTH is the number of bytes
  // that script takes.
  const size_t begin = static_cast<size_t>(a.get(a.field_index("BEGIN")).n());
  const size_t length = static_cast<size_t>(a.get(a.field_index("LENGTH")).n());
  EXPECT_EQ(texts.substr(begin, length), "nA := 1\r\nnB := \"Año\"\r\n");
  EXPECT_EQ(a.record_count(), 2u);
}

TEST_F(ScriptLibraryTest, RefusesANameLongerThanTheKey) {
  // At fourteen characters, this name is longer than the twelve-character key, so packing throws
  // SourceError.
  write("NOMBREMUYLARGO.zqs", "x := 1");
  EXPECT_THROW(zqgen::pack_script_library((dir / "src").string(), (dir / "out").string()), zqgen::SourceError);
}

}  // namespace
