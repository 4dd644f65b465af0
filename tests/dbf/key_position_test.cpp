// Going to a key position: every position of ascending and descending tags,
// with and without scopes, against the order a plain walk gives; hidden
// (deleted) rows give way to the next visible one.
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
  // The rows of the order within its scope, deleted ones included (as the
  // key count counts them): walked with SET DELETED off.
  static std::vector<uint32_t> entries(dbf::WorkArea& a) {
    const bool hidden = xb::settings().deleted;
    xb::settings().deleted = false;
    std::vector<uint32_t> out;
    for (a.go_top(); !a.eof(); a.skip(1)) out.push_back(a.recno());
    xb::settings().deleted = hidden;
    return out;
  }
};

TEST_F(KeyPositionTest, EveryPositionLandsOnItsRowOrTheNextVisibleOne) {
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
  const std::vector<Case> cases = {{"NOMBRE", Value(), Value()},
                                   {"DESC", Value(), Value()},
                                   {"NOMBRE", Value::str("N2"), Value::str("N4")},
                                   {"DESC", Value::str("N5"), Value::str("N1")}};
  for (const auto& c : cases) {
    a.set_order(a.order_number(c.tag));
    a.set_scope(0, c.top);
    a.set_scope(1, c.bottom);
    const std::vector<uint32_t> order = entries(a);
    ASSERT_EQ(a.key_count(), order.size()) << c.tag;
    for (uint32_t n = 1; n <= order.size(); ++n) {
      // Expected: the n-th entry, or the first visible one after it, or the
      // last visible row.
      uint32_t want = 0;
      for (size_t i = n - 1; i < order.size() && !want; ++i) {
        a.go_to(order[i]);
        if (!a.deleted()) want = order[i];
      }
      if (!want) {
        a.go_bottom();
        want = a.recno();
      }
      a.go_key_position(n);
      EXPECT_EQ(a.recno(), want) << c.tag << " " << n;
      EXPECT_FALSE(a.eof());
    }
    a.go_key_position(100000);
    a.skip(1);
    EXPECT_TRUE(a.eof()) << "past the end: the last row";
  }
}

}  // namespace
