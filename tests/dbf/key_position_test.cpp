// Going to a key position: every position of ascending and descending tags,
// with and without scopes, against the order a plain walk gives, with the
// deleted rows shown (the tag counts its way there) and hidden (positions
// count only the rows navigation shows, as the key count does).
#include <gtest/gtest.h>

#include "dbf_test_util.h"
#include "dbf/table.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

class KeyPositionTest : public dbftest::EngineTest {
 protected:
  // 60 records; NOMBRE cycles through 7 values so keys repeat.
  dbf::WorkArea& table() {
    dbf::Table::create(dir.file("pos.dbf"), {{"COD", 'C', 4, 0, 0}, {"NOMBRE", 'C', 8, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("pos.dbf"), "POS", opt);
    for (int i = 1; i <= 60; ++i) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str(std::to_string(1000 + i)));
      a.put(1, Value::str("N" + std::to_string((i * 5) % 7)));
      a.commit();
    }
    a.unlock_all();
    return a;
  }
  // The rows of the order within its scope, as navigation shows them.
  static std::vector<uint32_t> entries(dbf::WorkArea& a) {
    std::vector<uint32_t> out;
    for (a.go_top(); !a.eof(); a.skip(1)) out.push_back(a.recno());
    return out;
  }
};

TEST_F(KeyPositionTest, EveryPositionLandsOnTheRowNavigationShowsThere) {
  dbf::WorkArea& a = table();
  a.order_create(dir.file("pos.cdx"), "NOMBRE", "NOMBRE", "", false);
  a.order_create(dir.file("pos.cdx"), "DESC", "NOMBRE", "", false, true);
  for (uint32_t r : {3u, 4u, 17u, 60u}) {
    a.go_to(r);
    ASSERT_TRUE(a.lock_record());
    a.delete_record();
    a.unlock_all();
  }
  struct Case {
    const char* tag;
    Value top, bottom;
  };
  const std::vector<Case> cases = {{"", Value(), Value()},  // natural order
                                   {"NOMBRE", Value(), Value()},
                                   {"DESC", Value(), Value()},
                                   {"NOMBRE", Value::str("N2"), Value::str("N4")},
                                   {"DESC", Value::str("N5"), Value::str("N1")}};
  const bool hidden = xb::settings().deleted;
  for (bool hide_deleted : {false, true}) {
    xb::settings().deleted = hide_deleted;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.tag) + (hide_deleted ? " SET DELETED ON" : " SET DELETED OFF"));
      a.set_order(*c.tag ? a.order_number(c.tag) : 0);
      a.set_scope(0, c.top);
      a.set_scope(1, c.bottom);
      const std::vector<uint32_t> order = entries(a);
      ASSERT_EQ(a.key_count(), order.size());
      for (uint32_t n = 1; n <= order.size(); ++n) {
        a.go_key_position(n);
        EXPECT_EQ(a.recno(), order[n - 1]) << n;
        EXPECT_EQ(a.key_no(), n);
      }
      a.go_key_position(100000);
      EXPECT_EQ(a.recno(), order.back()) << "past the end: the last row";
      a.skip(1);
      EXPECT_TRUE(a.eof());
    }
  }
  xb::settings().deleted = hidden;
}

}  // namespace
