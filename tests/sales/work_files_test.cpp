// The terminal's work files of a sales document: a work table a crashed
// session left behind (rows of another document, an older structure) is
// brought to its template and emptied when a dialog opens; the record that
// names the document holds only the latest one; both are gone when the
// dialog closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/company_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "sales/work_files.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class WorkFiles : public companytest::CompanyTest {};

TEST_F(WorkFiles, ALeftoverWorkTableIsBroughtToItsTemplateEmptiedAndErasedOnClose) {
  const std::string path = sales::work_table_path();
  dbf::Table::create(path, {{"PROV_CLI", 'C', 5, 0, 0}, {"NO_PARTE", 'C', 40, 0, 0}});
  dbf::WorkAreas& w = dbf::workareas();
  {
    dbf::WorkArea& old = w.open(path, "OLD", {true, false, false});
    ASSERT_TRUE(old.append_blank(false));
    old.put(old.field_index("NO_PARTE"), Value::str("LINEA DE OTRO DOCUMENTO"));
    old.commit();
    w.close(old.number());
  }
  ASSERT_TRUE(sales::open_work_buffer());
  const int n = w.find_alias(sales::kBufferAlias);
  ASSERT_GT(n, 0);
  dbf::WorkArea& b = *w.area(n);
  EXPECT_EQ(b.record_count(), 0u);
  EXPECT_GE(b.field_index("GRUPFAM"), 0);
  EXPECT_GE(b.field_index("PRECI_TOT"), 0);
  sales::close_work_buffer();
  EXPECT_EQ(w.find_alias(sales::kBufferAlias), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WorkFiles, TheDocumentRecordNamesOnlyTheDocumentInTheDialog) {
  ASSERT_TRUE(sales::write_document_record("FC", "00000005", "FVT"));
  ASSERT_TRUE(sales::write_document_record("FD", "00000777", "FVT"));
  {
    auto t = dbf::Table::open(sales::document_record_path(), true, true);
    ASSERT_EQ(t->refresh_count(), 1u);
    std::string image;
    ASSERT_TRUE(t->read_record(1, image));
    auto f = [&](const char* name) {
      return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index(name))], image.data(), nullptr)
          .s();
    };
    EXPECT_EQ(f("TIPO") + f("NUMERO") + f("GES"), "FD00000777FVT");
  }
  sales::erase_document_record();
  EXPECT_FALSE(std::filesystem::exists(sales::document_record_path()));
}

}  // namespace
