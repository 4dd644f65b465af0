// The delivery-note header tables: a company that lacks them gets them from
// their template; the pending notes open as CABEZA on NUMERO under the
// option's filter (packed when asked), the posted ones on the order asked
// for among their bags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "dbf/workareas.h"
#include "sales/delivery_tables.h"
#include "sales/work_files.h"
#include "told_failures.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

struct Note {
  const char* customer;
  const char* kind;
  const char* number;
  bool deleted;
};

// Notes stored out of order, one of them deleted.
const std::vector<Note> kNotes = {{"C0002", "FA", "00000030", false},
                                  {"C0001", "FA", "00000010", false},
                                  {"C0001", "fa", "00000005", false},
                                  {"C0002", "FA", "00000020", true},
                                  {"C0001", "FA", "00000040", false}};

class DeliveryTables : public companytest::CompanyTest {
 protected:
  void store(const std::string& path) {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& t = w.open(path, "FILL", {true, false, false});
    for (const Note& n : kNotes) {
      ASSERT_TRUE(t.append_blank(false));
      t.put(t.field_index("CLIENTE"), Value::str(n.customer));
      t.put(t.field_index("TIPO"), Value::str(n.kind));
      t.put(t.field_index("NUMERO"), Value::str(n.number));
      if (n.deleted) t.delete_record();
    }
    t.commit();
    w.close(t.number());
  }

  // CLIENTE/NUMERO of the area's records in its order (its bags leave the
  // deleted ones out).
  std::vector<std::string> walk(const std::string& alias) {
    dbf::WorkAreas& w = dbf::workareas();
    const int n = w.find_alias(alias);
    EXPECT_GT(n, 0) << alias;
    std::vector<std::string> out;
    if (!n) return out;
    dbf::WorkArea& a = *w.area(n);
    for (a.go_top(); !a.eof(); a.skip(1))
      out.push_back(xb::alltrim_text(a.get(a.field_index("CLIENTE")).s()) + "/" +
                    xb::alltrim_text(a.get(a.field_index("NUMERO")).s()));
    return out;
  }
};

TEST_F(DeliveryTables, PendingNotesOpenAsTheHeadersOnTheirNumberUnderTheFilter) {
  const struct {
    const char* filter;
    bool pack;
    std::vector<std::string> seen;
    uint32_t records;
  } cases[] = {
      {"", false, {"C0001/00000005", "C0001/00000010", "C0002/00000030", "C0001/00000040"}, 5},
      {"Tipo=Upper(Tipo)", false, {"C0001/00000010", "C0002/00000030", "C0001/00000040"}, 5},
      // The pack pass drops the deleted note from the file for good.
      {"Tipo=Upper(Tipo)", true, {"C0001/00000010", "C0002/00000030", "C0001/00000040"}, 4},
  };
  store(xb::resolve_path(sales::delivery_headers_path()));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + (c.pack ? " packed" : ""));
    ToldFailures told;
    ASSERT_TRUE(sales::open_delivery_headers(c.filter, c.pack)) << told.all();
    EXPECT_EQ(walk(sales::kPendingHeadersAlias), c.seen);
    EXPECT_EQ(dbf::workareas().area(dbf::workareas().find_alias(sales::kPendingHeadersAlias))->record_count(),
              c.records);
    EXPECT_TRUE(std::filesystem::exists(xb::resolve_path(sales::delivery_headers_bag())));
    EXPECT_TRUE(told.texts.empty()) << told.all();
  }
}

TEST_F(DeliveryTables, PostedNotesOpenOnTheOrderAskedFor) {
  // A company made before the history existed gets it from the template.
  std::filesystem::remove(xb::resolve_path(sales::delivery_history_path()));
  {
    ToldFailures told;
    ASSERT_TRUE(sales::open_delivery_history("TRAALB", "ZQTRALX1")) << told.all();
  }
  dbf::workareas().close_all();
  store(xb::resolve_path(sales::delivery_history_path()));
  // Rows stored past the bags: the opens build them again.
  for (const char* order : {"ZQTRALX1", "ZQTRALX2", "ZQTRALX3"})
    std::filesystem::remove(xb::resolve_path(sales::delivery_history_bag(order)));
  const struct {
    const char* order;
    std::vector<std::string> seen;
  } cases[] = {
      {"ZQTRALX1", {"C0001/00000005", "C0001/00000010", "C0002/00000030", "C0001/00000040"}},
      {"zqtralx2", {"C0001/00000005", "C0001/00000010", "C0001/00000040", "C0002/00000030"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    ToldFailures told;
    ASSERT_TRUE(sales::open_delivery_history("TRAALB", c.order)) << told.all();
    EXPECT_EQ(walk("TRAALB"), c.seen);
    EXPECT_TRUE(std::filesystem::exists(xb::resolve_path(sales::delivery_history_bag(c.order))));
  }
  ToldFailures told;
  EXPECT_FALSE(sales::open_delivery_history("TRAALB", "ZQTRALX9"));
  ASSERT_EQ(told.texts.size(), 1u);
  EXPECT_NE(told.texts[0].find("ZQTRALX9"), std::string::npos);
}

}  // namespace
