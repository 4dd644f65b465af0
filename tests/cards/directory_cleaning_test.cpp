// The directory's cleaning pass: the rules per record as a table, and the
// pass over a small shared directory, written once and then left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/directory.h"
#include "cards/directory_cleaning.h"
#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "program_layers.h"
#include "xbase/std_strings.h"

namespace {

using cards::Identity;
using xb::Value;

TEST(DirectoryCleaning, EachRecordByItsPersonAndDocumentType) {
  struct Case {
    Identity before;
    Identity after;
  };
  const Case cases[] = {
      // A legal person with a NIT gets its check digit; an old one is replaced.
      {{"J", "0000", "31", "900.123.456"}, {"J", "0000", "31", "900123456-8"}},
      {{"J", "0000", "31", " 900123456-0 "}, {"J", "0000", "31", "900123456-8"}},
      // A legal person's structure is forced before the digit is decided.
      {{"J", "1111", "31", "800197268"}, {"J", "0000", "31", "800197268-4"}},
      // A natural person's number is only cleaned.
      {{"N", "1111", "13", "79.123.456"}, {"N", "1111", "13", "79123456"}},
      {{"N", "0000", "31", "79.123.456"}, {"N", "0000", "31", "79123456"}},
      // A legal person with another document type: cleaned, no digit.
      {{"J", "0000", "43", "AB'12,3"}, {"J", "0000", "43", "AB123"}},
      // No number: nothing to append to.
      {{"J", "0000", "31", "   "}, {"J", "0000", "31", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(cards::cleaned_identity(c.before, 15), c.after) << c.before.number;
  // A digit that would not fit leaves the cleaned number alone.
  EXPECT_EQ(cards::cleaned_identity({"J", "0000", "31", "123.456.789.012.34"}, 15).number, "12345678901234");
}

TEST(DirectoryDeletion, NamesEveryDepartmentThatUsesTheThirdParty) {
  struct Case {
    const char* kinds;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"V", {"*  Vendedores"}},
      {"PC", {"*  Deudores", "*  Acreedores"}},
      {"VDPC", {"*  Deudores", "*  Compradores", "*  Acreedores", "*  Vendedores"}},
  };
  for (const Case& c : cases) EXPECT_EQ(cards::departments_of(c.kinds), c.lines) << c.kinds;
}

class DirectoryPass : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::start_helper_layers();
    dbf::workareas().close_all();
  }
  void TearDown() override { dbf::workareas().close_all(); }
};

TEST_F(DirectoryPass, WritesTheRecordsThatChangeAndASecondPassNone) {
  dbftest::TempDir dir;
  const std::string file = dir.file("zqdir.dbf");
  dbf::Table::create(file, {{"CLAVE", 'C', 5, 0, 0},
                            {"DIREC4", 'C', 15, 0, 0},
                            {"TP_P", 'C', 1, 0, 0},
                            {"ESTR_NOMB", 'C', 4, 0, 0},
                            {"TP_N", 'C', 2, 0, 0}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = true;
  dbf::WorkArea& a = dbf::workareas().open(file, "DIREC", opt);
  const char* rows[][5] = {{"00001", "900.123.456", "J", "0000", "31"},
                           {"00002", "79123456", "N", "1010", "13"},
                           {"00003", "860034313", "J", "1111", "31"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(a.append_blank());
    for (int i = 0; i < 5; ++i) a.put(i, Value::str(r[i]));
    a.commit();
  }
  a.go_to(2);
  const cards::CleaningOutcome first = cards::clean_directory(a);
  EXPECT_EQ(first.changed, 2);
  EXPECT_FALSE(first.cancelled);
  EXPECT_EQ(a.recno(), 2u) << "the pass leaves the record the grid showed";
  a.go_to(1);
  EXPECT_EQ(xb::alltrim_text(a.get(1).s()), "900123456-8");
  a.go_to(3);
  EXPECT_EQ(xb::alltrim_text(a.get(1).s()), "860034313-7");
  EXPECT_EQ(a.get(3).s(), "0000");
  EXPECT_EQ(cards::clean_directory(a).changed, 0);
}

}  // namespace
