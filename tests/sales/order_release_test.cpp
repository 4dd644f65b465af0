// Giving an order back what a pending line took (DESMARCA_PED): the line of
// the customer, order and item when its SUPLIDO covers the quantity, else
// another line of the same item and order that covers it, else nothing;
// SUPLIDO never goes below zero and other customers' lines stay.
#include <gtest/gtest.h>

#include "dbf/workareas.h"
#include "sales/order_release.h"
#include "sales/picker_folder.h"
#include "xbase/functions.h"

namespace {

using salestest::PickerTest;
using xb::Value;

class OrderRelease : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    // Order 00000003 of customer 00012 has A001 twice: the first line
    // delivered 2, the second 5. Customer 00077 has an order of the same
    // number and item.
    for (const auto& [customer, item] : {std::pair{"00012", "A001"}, {"00012", "A001"}, {"00012", "B002"},
                                         {"00077", "A001"}})
      add_row("ZQTRAPED.DBF", {{"PROV_CLI", Value::str(customer)},
                               {"NO_PARTE", Value::str(item)},
                               {"TIPO", Value::str("fc")},
                               {"NUMERO", Value::str("00000003")},
                               {"CANTIDAD", Value::num(5, 14, 2)}});
  }

  dbf::WorkArea& open(const char* file, const char* alias) {
    return dbf::workareas().open(folder.file(std::string("PRUEBA/") + file), alias, {true, false, false});
  }

  void set_supplied(dbf::WorkArea& lines, const std::vector<double>& supplied) {
    for (uint32_t r = 1; r <= supplied.size(); ++r) {
      lines.go_to(r);
      ASSERT_TRUE(lines.lock_record(r));
      lines.put(lines.field_index("SUPLIDO"), Value::num(supplied[r - 1], 14, 2));
      lines.commit();
      lines.unlock_record(r);
    }
  }

  static std::vector<double> supplied(dbf::WorkArea& lines) {
    std::vector<double> out;
    for (uint32_t r = 1; r <= lines.table().refresh_count(); ++r) {
      lines.go_to(r);
      out.push_back(lines.get(lines.field_index("SUPLIDO")).n());
    }
    return out;
  }
};

TEST_F(OrderRelease, TheLineOfTheItemOrAnotherThatCoversTheQuantityGoesDown) {
  struct Case {
    const char* what;
    const char* item;
    double quantity;
    std::vector<double> after;
  };
  const Case cases[] = {
      {"the first line covers it", "A001", 1, {1, 5, 1, 5}},
      {"the first line delivered less: the other line of the item", "A001", 3, {2, 2, 1, 5}},
      {"all it delivered", "B002", 1, {2, 5, 0, 5}},
      {"no line covers it: nothing below zero", "B002", 3, {2, 5, 1, 5}},
      {"an item the order lacks", "C003", 1, {2, 5, 1, 5}},
  };
  const size_t before = live_rows("ZQPDTGIN.DBF");
  for (const Case& c : cases) add_line("fc", "00000020", c.item, c.quantity, "00000003");
  dbf::WorkArea& lines = open("ZQTRAPED.DBF", "TRAPED");
  dbf::WorkArea& pending = open("ZQPDTGIN.DBF", "PENDIENTE");
  uint32_t record = static_cast<uint32_t>(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_supplied(lines, {2, 5, 1, 5});
    pending.go_to(++record);
    const Value done = xb::call_function("DESMARCA_PED", {Value::str("00000003"), Value::str(c.item)});
    EXPECT_TRUE(done.is_logical() && done.l());
    EXPECT_EQ(supplied(lines), c.after);
  }
}

TEST_F(OrderRelease, WithoutTheOrderLinesOpenItSaysSo) {
  const common::Done done = sales::DESMARCA_PED("00000003", "A001");
  EXPECT_FALSE(done.ok);
  EXPECT_FALSE(done.why.empty());
}

}  // namespace
