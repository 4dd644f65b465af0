// The delivery note's line routines on the sample company: units per box
// times boxes, lines in units only, the remaining-order and stock checks
// (and the option that skips them), the quantity limit, and a line changed
// and saved again with the running totals.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "dbf/workareas.h"
#include "engine_faults.h"
#include "sales/delivery_lines.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "told_failures.h"
#include "work_lines_fixture.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using Line = salestest::WorkLine;
using xb::Value;

// A stored line's figures as the tests compare them.
struct Stored {
  std::string item;
  double units, boxes, amount, cost;
  std::string kind, vat;

  bool operator==(const Stored&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Stored& s) {
  return os << s.item << " " << s.units << " units " << s.boxes << " boxes " << s.amount << " amount " << s.cost
            << " cost " << s.kind << " " << s.vat;
}

class DeliveryLines : public salestest::WorkLinesTest {
 protected:
  void SetUp() override {
    WorkLinesTest::SetUp();
    xb::set_var("XTIPO", Value::str("FA"));
    xb::set_var("XNUMERO", Value::str("00000007"));
    xb::set_var("CLAVPASS", Value::num(43));
    sales::ENCERAVARREM();
  }

  // Item A001 with `on_hand` units at 300 each, checked as the dialog's
  // item field checks it.
  void item_a001(double on_hand = 6) {
    put_number(salestest::kBalances, 1, "ENTRA_ACT", on_hand);
    put_number(salestest::kBalances, 1, "COSTO_ACT", 300 * on_hand);
    xb::set_var("XNO_PARTE", Value::str("A001"));
    ASSERT_TRUE(sales::TVALFAC());
    ASSERT_DOUBLE_EQ(num("XCOSTO"), 300);
  }

  // Types the line's box fields, total and price.
  static void type(double per_box, double boxes, double total, double price = 10) {
    xb::set_var("XCAN_BUL", Value::num(per_box, 10, 2));
    xb::set_var("XBULTOS", Value::num(boxes, 7, 0));
    xb::set_var("XCANTIDAD", Value::num(total, 14, 2));
    xb::set_var("XPRECIO", Value::num(price, 17, 2));
  }

  static std::vector<Stored> stored() {
    std::vector<Stored> out;
    dbf::WorkArea& b = *sales::work_lines();
    const uint32_t at = b.recno();
    auto n = [&](const char* f) { return b.get(b.field_index(f)).n(); };
    auto s = [&](const char* f) { return xb::rtrim_text(b.get(b.field_index(f)).s()); };
    for (b.go_top(); !b.eof(); b.skip(1)) {
      if (b.deleted()) continue;
      out.push_back({s("NO_PARTE"), n("CANTIDAD"), n("BULTOS"), n("PRECI_TOT"), n("COSTO_TOT"), s("TIPO"), s("IVA")});
    }
    b.go_to(at);
    return out;
  }
};

TEST_F(DeliveryLines, BoxesTimesUnitsPerBoxGiveTheUnitsAndALineInUnitsOnlyStoresMinusOneBox) {
  struct Case {
    const char* what;
    double per_box, boxes, typed;
    double units, stored_boxes;
    double shown_per_box, shown_boxes;
  };
  const Case cases[] = {
      {"12 per box, 5 boxes", 12, 5, 0, 60, 5, 12, 5},
      {"the boxes decide over a typed total", 12, 5, 7, 60, 5, 12, 5},
      {"a total only", 0, 0, 7, 7, -1, 0, 0},
      {"units per box without boxes", 12, 0, 7, 7, -1, 0, 0},
      {"boxes without units per box", 0, 3, 7, 7, -1, 0, 0},
      {"a fraction per box", 2.5, 4, 0, 10, 4, 2.5, 4},
  };
  item_a001(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work_table({});
    sales::set_running_totals({});
    xb::set_var("MENUH", Value::num(1));
    xb::set_var("XNO_PARTE", Value::str("A001"));
    ASSERT_TRUE(sales::TVALFAC());
    type(c.per_box, c.boxes, c.typed);
    ASSERT_TRUE(sales::TVALBUL2());
    EXPECT_DOUBLE_EQ(num("XCANTIDAD"), c.units);
    EXPECT_DOUBLE_EQ(num("XCOSTO_TOT"), 300 * c.units);
    ASSERT_TRUE(sales::GRABAITEMREM());
    EXPECT_EQ(stored(), (std::vector<Stored>{{"A001", c.units, c.stored_boxes, 10 * c.units, 300 * c.units, "FA", "A"}}));
    // The line comes from no order and carries no discount or tax.
    dbf::WorkArea& b = *sales::work_lines();
    b.go_top();
    EXPECT_DOUBLE_EQ(b.get(b.field_index("DESC")).n(), 0);
    EXPECT_DOUBLE_EQ(b.get(b.field_index("CONSUMO")).n(), 0);
    EXPECT_FALSE(b.get(b.field_index("MARCA")).l());
    EXPECT_DOUBLE_EQ(b.get(b.field_index("CANT_PEDID")).n(), sales::kNoOrder);
    EXPECT_EQ(b.get(b.field_index("NUMERO")).s(), "00000007");
    EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 10 * c.units);
    // The next line starts empty.
    EXPECT_DOUBLE_EQ(num("XCANTIDAD"), 0);
    EXPECT_DOUBLE_EQ(num("XCAN_BUL"), 0);
    EXPECT_DOUBLE_EQ(num("XBULTOS"), 0);
    EXPECT_DOUBLE_EQ(num("XPRECIO"), 0);
    EXPECT_EQ(text("XNO_PARTE"), "");
    // Loaded back it shows what the grid shows.
    xb::set_var("MENUH", Value::num(2));
    ASSERT_EQ(sales::MODIITEMREM(), 1u);
    EXPECT_DOUBLE_EQ(num("XCAN_BUL"), c.shown_per_box);
    EXPECT_DOUBLE_EQ(num("XBULTOS"), c.shown_boxes);
    EXPECT_DOUBLE_EQ(num("XCANTIDAD"), c.units);
    EXPECT_DOUBLE_EQ(num("XPRECIO"), 10);
    EXPECT_DOUBLE_EQ(num("XCOSTO"), 300);
    const sales::BoxFigures grid = sales::shown_boxes(c.units, c.stored_boxes);
    EXPECT_DOUBLE_EQ(grid.per_box, c.shown_per_box);
    EXPECT_DOUBLE_EQ(grid.boxes, c.shown_boxes);
  }
}

TEST_F(DeliveryLines, TheQuantityIsCheckedAgainstTheRemainingOrderAndTheStockUnlessTheOptionSkipsThem) {
  struct Case {
    const char* what;
    int option;
    double per_box, boxes, typed;
    double remaining;
    std::vector<Line> in_note;  // the note's other lines
    bool checked, saved;
    const char* message;  // a text the user was shown, or ""
  };
  const char* kStock = "PRECAUCION: Cantidad mayor que la existencia actual";
  const std::vector<Line> four_taken = {{"A001", 4, 40, 0, "A", -1, false, "FA", "00000007"}};
  const Case cases[] = {
      {"equal to the stock", 43, 0, 0, 6, sales::kNoOrder, {}, true, true, ""},
      {"one unit above the stock", 43, 0, 0, 7, sales::kNoOrder, {}, false, false, kStock},
      {"boxes above the stock", 43, 3, 3, 0, sales::kNoOrder, {}, false, false, kStock},
      {"above the stock under option 36", 36, 0, 0, 7, sales::kNoOrder, {}, true, true, ""},
      {"above the remaining order", 43, 0, 0, 6, 5, {}, false, true,
       "La cantidad sobrepasa el pedido remanente (          5.00) de este artículo"},
      {"above the remaining order under option 36", 36, 0, 0, 6, 5, {}, true, true, ""},
      {"what the note's other lines take is not there", 43, 0, 0, 3, sales::kNoOrder, four_taken, false, false, kStock},
      {"the rest of the stock", 43, 0, 0, 2, sales::kNoOrder, four_taken, true, true, ""},
  };
  item_a001();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work_table(c.in_note);
    sales::set_running_totals(sales::total_work_lines());
    messages.clear();
    xb::set_var("CLAVPASS", Value::num(c.option));
    xb::set_var("XNO_PARTE", Value::str("A001"));
    ASSERT_TRUE(sales::TVALFAC());
    xb::set_var("XPEDIDO", Value::num(c.remaining, 12, 2));
    type(c.per_box, c.boxes, c.typed);
    EXPECT_EQ(sales::TVALBUL2(), c.checked);
    if (*c.message) EXPECT_TRUE(warned(c.message)) << (messages.empty() ? "" : messages[0]);
    else EXPECT_TRUE(messages.empty()) << messages[0];
    // The save checks the stock again: a refused line is not written.
    const size_t before = stored().size();
    EXPECT_EQ(sales::GRABAITEMREM(), c.saved);
    EXPECT_EQ(stored().size(), before + (c.saved ? 1 : 0));
  }
  // An item outside the inventory has no stock to pass.
  work_table({});
  xb::set_var("CLAVPASS", Value::num(43));
  xb::set_var("XPEDIDO", Value::num(sales::kNoOrder, 12, 2));
  xb::set_var("NO_IN_INV", Value::logical(true));
  xb::set_var("XNO_PARTE", Value::str("SERVICIO-7"));
  type(0, 0, 50);
  EXPECT_TRUE(sales::TVALBUL2());
  EXPECT_TRUE(sales::GRABAITEMREM());
}

TEST_F(DeliveryLines, UnitsAboveTheLimitAreRefusedAndNothingIsWritten) {
  struct Case {
    double per_box, boxes, typed;
    bool saved;
  };
  const Case cases[] = {
      {0, 0, 9'999'999.99, true},
      {0, 0, 10'000'000, false},
      {100'000, 100, 0, false},
  };
  xb::set_var("CLAVPASS", Value::num(36));
  item_a001();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + c.per_box);
    work_table({});
    sales::set_running_totals({});
    messages.clear();
    xb::set_var("XNO_PARTE", Value::str("A001"));
    ASSERT_TRUE(sales::TVALFAC());
    type(c.per_box, c.boxes, c.typed, 1);
    EXPECT_EQ(sales::GRABAITEMREM(), c.saved);
    EXPECT_EQ(stored().size(), c.saved ? 1u : 0u);
    EXPECT_EQ(warned("La cantidad remisionada no puede ser superior a 9'999,999.99"), !c.saved);
    EXPECT_DOUBLE_EQ(num("NSUMDOCI"), c.saved ? 9'999'999.99 : 0);
  }
}

TEST_F(DeliveryLines, AChangedLineKeepsTheRunningTotalsAndItsOwnUnitsAreNotCountedTwice) {
  item_a001();
  type(1, 5, 0, 100);
  ASSERT_TRUE(sales::TVALBUL2());
  ASSERT_TRUE(sales::GRABAITEMREM());
  xb::set_var("XNO_PARTE", Value::str("A002"));
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("MIVA", Value::str("b"));
  xb::set_var("CLAVPASS", Value::num(36));
  type(0, 0, 3, 33.35);
  ASSERT_TRUE(sales::GRABAITEMREM());
  EXPECT_EQ(stored(), (std::vector<Stored>{{"A001", 5, 5, 500, 1500, "FA", "A"}, {"A002", 3, -1, 100.05, 0, "FA", "B"}}));
  // VAT: 95 on 500 at 19 %, 5.00 on 100.05 at 5 % (5.0025 rounded).
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 600.05);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 100);
  EXPECT_DOUBLE_EQ(num("NSUMGTOT"), 700.05);

  // The second line (A002 has no stock: still under option 36) loaded and
  // saved untouched stays as it was.
  dbf::WorkArea& b = *sales::work_lines();
  xb::set_var("MENUH", Value::num(2));
  b.go_to(2);
  ASSERT_EQ(sales::MODIITEMREM(), 2u);
  EXPECT_DOUBLE_EQ(num("XBULTOS"), 0);
  EXPECT_DOUBLE_EQ(num("XPRECIO"), 33.35);
  EXPECT_DOUBLE_EQ(num("YCANTIDAD"), 3);
  ASSERT_TRUE(sales::GRABAITEMREM(2));
  EXPECT_EQ(stored()[1], (Stored{"A002", 3, -1, 100.05, 0, "FA", "B"}));
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 600.05);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 100);

  xb::set_var("CLAVPASS", Value::num(43));
  // The first line grows to the whole stock of 6: its own 5 are not taken
  // from the stock a second time; 7 is refused and leaves it as it was.
  b.go_to(1);
  ASSERT_EQ(sales::MODIITEMREM(), 1u);
  xb::set_var("XNO_PARTE", Value::str("A001"));
  ASSERT_TRUE(sales::TVALFAC());
  xb::set_var("XBULTOS", Value::num(7, 7, 0));
  EXPECT_FALSE(sales::TVALBUL2());
  EXPECT_FALSE(sales::GRABAITEMREM(1));
  xb::set_var("XBULTOS", Value::num(6, 7, 0));
  EXPECT_TRUE(sales::TVALBUL2());
  ASSERT_TRUE(sales::GRABAITEMREM(1));
  EXPECT_EQ(stored(), (std::vector<Stored>{{"A001", 6, 6, 600, 1800, "FA", "A"}, {"A002", 3, -1, 100.05, 0, "FA", "B"}}));
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 700.05);
  EXPECT_DOUBLE_EQ(num("NSUMIVAT"), 119);
  const sales::RunningTotals recomputed = sales::total_work_lines();
  EXPECT_EQ(recomputed.amount, 70005);
  EXPECT_EQ(recomputed.vat, 11900);
}

TEST_F(DeliveryLines, AFullDiskAtTheLineWriteIsToldAndTheTotalsStay) {
  item_a001();
  type(2, 3, 0);
  ASSERT_TRUE(sales::TVALBUL2());
  bool saved = true;
  {
    ToldFailures told;
    engine_faults().write_fault = [](const std::string& path, uint64_t, size_t) {
      return path.find("ZQWO1GES") != std::string::npos ? ENOSPC : 0;
    };
    saved = sales::GRABAITEMREM();
    engine_faults().write_fault = nullptr;
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts[0].find("No se pudo grabar"), std::string::npos) << told.texts[0];
  }
  EXPECT_FALSE(saved);
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 0);
  // The line is still in hand to be saved again.
  EXPECT_DOUBLE_EQ(num("XCANTIDAD"), 6);
  EXPECT_TRUE(sales::GRABAITEMREM());
  EXPECT_DOUBLE_EQ(num("NSUMDOCI"), 60);
}

TEST_F(DeliveryLines, TheDialogFindsTheRoutinesByName) {
  item_a001();
  type(2, 3, 0);
  EXPECT_TRUE(xb::call_function("TVALBUL2").l());
  EXPECT_TRUE(xb::call_function("GRABAITEMREM").l());
  xb::set_var("MENUH", Value::num(2));
  sales::work_lines()->go_top();
  EXPECT_TRUE(xb::call_function("MODIITEMREM").l());
  EXPECT_DOUBLE_EQ(num("XCAN_BUL"), 2);
  xb::call_function("ENCERAVARREM");
  EXPECT_DOUBLE_EQ(num("XCAN_BUL"), 0);
  EXPECT_DOUBLE_EQ(num("XBULTOS"), 0);
}

}  // namespace
