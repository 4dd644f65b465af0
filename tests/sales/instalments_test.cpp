// Instalment plans: the level payment, the series with its last-instalment
// rest, month-end due dates, grid edits, and the conversion rows that must
// balance to the cent.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/company_folder.h"
#include "kit/scripted_user.h"
#include "sales/conversion_rows.h"
#include "sales/instalments.h"
#include "templates/templates.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using sales::Cents;
using sales::Series;
using xb::Value;

// Day number of a calendar date as the dates module counts them.
int32_t day(int y, int m, int d) { return xb::ymd_to_day(y, m, d); }

// Each instalment pays its interest and its capital; the remaining capital
// runs down from the amount financed.
void expect_consistent(const Series& s, Cents financed) {
  // Remaining capital starts at the amount financed and falls by each row's capital, so every
  // row's remaining is checked against the running figure.
  Cents remaining = financed;
  for (const sales::Instalment& t : s) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.payment, t.interest + t.capital);
    remaining -= t.capital;
    EXPECT_EQ(t.remaining, remaining);
  }
}

// The interest matches n level payments less the amount financed, for example 12 × 103.48 − 1000 =
// 241.76, and one instalment at 2 % on 500 pays 510.
TEST(Instalments, LevelPaymentAndInterest) {
  const struct {
    int n;
    double rate, financed, payment, interest;
  } cases[] = {
      {12, 3.5, 1000, 103.48, 241.76},
      {3, 0, 1000, 333.33, 0},
      {1, 2, 500, 510, 10},
      {0, 3.5, 1000, 0, 0},  // no instalments: nothing to pay, no division
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " at " << c.rate);
    EXPECT_DOUBLE_EQ(sales::level_payment(c.n, c.rate, c.financed), c.payment);
    EXPECT_DOUBLE_EQ(sales::CALCINTERES(c.n, c.rate, c.financed), c.interest);
    // The same calculation reached by name with five arguments, the last two zero, must give the
    // same interest as the direct call.
    const Value by_name = xb::call_function(
        "CALCINTERES", {Value::num(c.n), Value::num(c.rate), Value::num(c.financed), Value::num(0), Value::num(0)});
    EXPECT_DOUBLE_EQ(by_name.n(), c.interest);
  }
}

// Every one of the twelve payments is 10348 cents; the capitals still sum to exactly 100000 and
// the interest to 24176, which is 12 × 10348 − 100000.
TEST(Instalments, TheLastInstalmentTakesTheRoundingRest) {
  const Series s = sales::build_series(12, 3.5, 1000, day(2026, 3, 10));
  ASSERT_EQ(s.size(), 12u);
  for (const sales::Instalment& t : s) EXPECT_EQ(t.payment, 10348) << t.name;
  EXPECT_EQ(sales::sum_capital(s), 100000);
  EXPECT_EQ(sales::sum_interest(s), 24176);
  EXPECT_EQ(s.back().remaining, 0);
  EXPECT_EQ(s.front().interest, 3500);  // 3.5 % of 1000
  // Names carry the row number and the count, each padded to three digits.
  EXPECT_EQ(s.front().name, "L001/012");
  EXPECT_EQ(s.back().name, "L012/012");
  expect_consistent(s, 100000);

  // With no interest 1000 splits as 333.33 twice, and the cent left over goes to the last payment,
  // 333.34.
  const Series flat = sales::build_series(3, 0, 1000, day(2026, 3, 10));
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[0].payment, 33333);
  EXPECT_EQ(flat[1].payment, 33333);
  EXPECT_EQ(flat[2].payment, 33334);
  EXPECT_EQ(sales::sum_interest(flat), 0);
  expect_consistent(flat, 100000);
}

// An invoice on a month's last day keeps month ends (31 Jan gives 28 Feb then 31 Mar, 28 Feb gives
// 31 Mar then 30 Apr); on 30 Jan the February date is cut to the 28th, yet March returns to the
// 30th. 15 December carries into the next year.
TEST(Instalments, DueDatesKeepTheMonthEnd) {
  const struct {
    int32_t invoice;
    std::vector<int32_t> due;
  } cases[] = {
      {day(2026, 1, 31), {day(2026, 2, 28), day(2026, 3, 31)}},
      {day(2026, 1, 30), {day(2026, 2, 28), day(2026, 3, 30)}},
      {day(2026, 2, 28), {day(2026, 3, 31), day(2026, 4, 30)}},
      {day(2026, 12, 15), {day(2027, 1, 15), day(2027, 2, 15)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.invoice);
    const Series s = sales::build_series(2, 3.5, 1000, c.invoice);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].due, c.due[0]);
    EXPECT_EQ(s[1].due, c.due[1]);
  }
}

// The index names the edited row and the cell names what was typed; the row's other amounts and
// every remaining figure are recomputed from the 900 financed.
TEST(Instalments, GridEditsKeepEachRowWholeAndTheSaveCheckSeesTheCapital) {
  Series s = sales::build_series(3, 2, 900, day(2026, 5, 5));
  ASSERT_TRUE(sales::capitals_match(s, 90000));
  // A larger first payment pays more capital; the rest owed drops with it.
  s[0].payment += 1000;
  sales::recompute_series(s, 0, sales::SeriesCell::Payment, 90000);
  expect_consistent(s, 90000);
  // Ten more of capital on the first row makes the capitals sum past 900, which the save check
  // must catch.
  EXPECT_FALSE(sales::capitals_match(s, 90000));
  // Taking the same capital off the last instalment balances it again.
  s[2].capital -= 1000;
  sales::recompute_series(s, 2, sales::SeriesCell::Capital, 90000);
  expect_consistent(s, 90000);
  EXPECT_TRUE(sales::capitals_match(s, 90000));
  EXPECT_EQ(s[2].remaining, 0);
  // Less interest on an instalment is more of its payment on capital.
  s[1].interest -= 100;
  sales::recompute_series(s, 1, sales::SeriesCell::Interest, 90000);
  expect_consistent(s, 90000);
  EXPECT_EQ(sales::sum_capital(s), 90100);
}

// A series stored in its public array and read back keeps every amount, date and name, and the
// rate in each element.
TEST(Instalments, TheSeriesTravelsThroughItsPublicArray) {
  const Series s = sales::build_series(4, 1.5, 2500.5, day(2026, 7, 31));
  const Series back = sales::series_from_value(sales::series_value(s));
  ASSERT_EQ(back.size(), s.size());
  for (size_t k = 0; k < s.size(); ++k) {
    EXPECT_EQ(back[k].name, s[k].name);
    EXPECT_EQ(back[k].due, s[k].due);
    EXPECT_EQ(back[k].payment, s[k].payment);
    EXPECT_EQ(back[k].interest, s[k].interest);
    EXPECT_EQ(back[k].capital, s[k].capital);
    EXPECT_EQ(back[k].remaining, s[k].remaining);
    EXPECT_DOUBLE_EQ(back[k].rate, 1.5);
  }
  // An empty series is stored as one blank element of six items, and reading that element back
  // yields an empty series again.
  const Value blank = sales::series_value({});
  ASSERT_EQ(blank.a()->items.size(), 1u);
  EXPECT_EQ(blank.a()->items[0].a()->items.size(), 6u);
  EXPECT_TRUE(sales::series_from_value(blank).empty());
}

// GENERASERIE reads the invoice date from XEMISION and sets ASERIE and LHAYSERIE, so all four are
// released after each test.
class GenerateSeries : public testing::Test {
 protected:
  void SetUp() override {
    xb::declare_public("XEMISION", Value::date(day(2026, 1, 31)), true);
    xb::declare_public("LERROR", Value::logical(false), true);
  }
  void TearDown() override {
    for (const char* v : {"XEMISION", "LERROR", "ASERIE", "LHAYSERIE"}) xb::release_var(v);
  }
};

// Arguments are the count, the rate, the amount financed, two zeros, the emission date, the first
// due date and an error flag. The due dates come out at the month ends after XEMISION, 31 January,
// not from the dates passed.
TEST_F(GenerateSeries, BuildsTheSeriesFromTheInvoiceDate) {
  Value error = Value::logical(true);
  xb::Args a = {Value::num(2),        Value::num(3.5),
                Value::num(1000),     Value::num(0),
                Value::num(0),        Value::date(day(2026, 2, 3)),
                Value::date(day(2026, 3, 3)), error};
  EXPECT_TRUE(xb::call_function("GENERASERIE", a).l());
  // The error flag is written back through the argument list: true going in, false once the series
  // is built.
  EXPECT_FALSE(a[7].l());
  EXPECT_TRUE(xb::get_var("LHAYSERIE").l());
  const Series s = sales::current_series();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].due, day(2026, 2, 28));
  EXPECT_EQ(s[1].due, day(2026, 3, 31));
  EXPECT_EQ(sales::sum_capital(s), 100000);

  // No instalments: back to the blank element.
  xb::Args none = {Value::num(0), Value::num(3.5), Value::num(1000), Value::num(0), Value::num(0),
                   Value::date(day(2026, 2, 3)), Value::date(day(2026, 3, 3)), Value::logical(false)};
  EXPECT_FALSE(xb::call_function("GENERASERIE", none).l());
  EXPECT_FALSE(xb::get_var("LHAYSERIE").l());
  EXPECT_TRUE(sales::current_series().empty());
}

// A zero amount, a blank emission date or a blank first due date each stop the build with the
// incomplete-data message and set the error flag.
TEST_F(GenerateSeries, IncompleteDataIsToldAndBuildsNothing) {
  const struct {
    double financed;
    int32_t emission, first_due;
  } cases[] = {
      {0, day(2026, 2, 3), day(2026, 3, 3)},
      {1000, 0, day(2026, 3, 3)},
      {1000, day(2026, 2, 3), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.financed << " " << c.emission << " " << c.first_due);
    // Reset for each case so a series flag from an earlier case cannot pass the check below.
    xb::set_var("LHAYSERIE", Value::logical(false));
    kit::ScriptedUser user;
    user.on_title("Atención..... Datos incompletos").see("Datos incompletos.").press("OK");
    xb::Args a = {Value::num(2), Value::num(3.5), Value::num(c.financed), Value::num(0), Value::num(0),
                  Value::date(c.emission), Value::date(c.first_due), Value::logical(false)};
    EXPECT_FALSE(xb::call_function("GENERASERIE", a).l());
    EXPECT_TRUE(a[7].l());
    EXPECT_FALSE(xb::get_var("LHAYSERIE").l());
    EXPECT_TRUE(user.done()) << user.report();
  }
}

// One CA row takes the receivable off, one LT row per instalment, and an IN row when there is
// interest: 12 + 2 = 14, 3 + 1 = 4, 7 + 2 = 9.
TEST(ConversionRows, ReplaceTheReceivableAndBalanceToTheCent) {
  sales::FinancedInvoice inv;
  inv.kind = "FL";
  inv.number = "00000123";
  inv.date = day(2026, 1, 31);
  inv.customer = "00012";
  inv.receivable_account = "1.3.05.05";
  inv.interest_account = "4.2.10.05";
  inv.voucher = "D0000001";
  const struct {
    int n;
    double rate, financed;
    size_t rows;  // CA, the instalments, IN when there is interest
  } cases[] = {{12, 3.5, 1000, 14}, {3, 0, 1000, 4}, {7, 2.75, 12345.67, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " at " << c.rate);
    const Series s = sales::build_series(c.n, c.rate, c.financed, inv.date);
    const std::vector<sales::ConversionRow> rows = sales::conversion_rows(inv, s);
    ASSERT_EQ(rows.size(), c.rows);
    Cents total = 0;
    for (const sales::ConversionRow& r : rows) total += r.amount;
    // The CA and IN rows carry the amount financed and the interest as negatives, so all rows
    // together must come to zero.
    EXPECT_EQ(total, 0);
    EXPECT_EQ(rows.front().kind, "CA");
    EXPECT_EQ(rows.front().amount, -*accounting::to_cents(c.financed));
    EXPECT_EQ(rows.front().due, inv.date);
    EXPECT_EQ(rows[1].kind, "LT");
    // The count is padded to three digits; this expectation only covers counts below 100.
    EXPECT_EQ(rows[1].number, "L001/" + std::string(c.n < 10 ? "00" : "0") + std::to_string(c.n));
    EXPECT_EQ(rows[1].due, s[0].due);
    EXPECT_EQ(rows[1].applies, "C");
    if (c.rate != 0) {
      EXPECT_EQ(rows.back().kind, "IN");
      EXPECT_EQ(rows.back().account, inv.interest_account);
      EXPECT_EQ(rows.back().amount, -sales::sum_interest(s));
    }
  }
  // An edited series still balances: each row pays its interest and capital.
  Series s = sales::build_series(3, 2, 900, inv.date);
  s[0].interest += 500;
  sales::recompute_series(s, 0, sales::SeriesCell::Interest, 90000);
  Cents total = 0;
  for (const sales::ConversionRow& r : sales::conversion_rows(inv, s)) total += r.amount;
  EXPECT_EQ(total, 0);

  // Fields written for the first LT row, looked up by name; a name not found gives a default
  // Value.
  const auto fields = sales::conversion_fields(inv, s, sales::conversion_rows(inv, s)[1]);
  auto field = [&](const char* name) {
    for (const auto& [n, v] : fields)
      if (n == name) return v;
    return Value();
  };
  EXPECT_EQ(field("TIPO_COMP").s(), "NC");
  EXPECT_EQ(field("COMPROBA").s(), "D0000001");
  EXPECT_EQ(field("DETALLE").s(), "CONVERSION DOCUMENTOS");
  EXPECT_EQ(field("DPTO").s(), "CON");
  EXPECT_EQ(field("TPF").s(), "FL");
  EXPECT_EQ(field("NUMFAC").s(), "00000123");
  EXPECT_DOUBLE_EQ(field("TASA").n(), 2);
  EXPECT_DOUBLE_EQ(field("CUOTAS").n(), 3);
}

class ConversionTable : public companytest::CompanyTest {};

// Every field a conversion row writes must exist in the conversion table's template with the same
// type letter; a blank invoice is enough, since only names and types are checked.
TEST_F(ConversionTable, HoldsEveryFieldTheRowsWrite) {
  const common::Structure s = common::CREARDBF("ZQpdtfin.org");
  sales::FinancedInvoice inv;
  const sales::Series series = sales::build_series(2, 1, 100, day(2026, 1, 1));
  for (const auto& [name, value] : sales::conversion_fields(inv, series, sales::conversion_rows(inv, series)[0])) {
    auto f = std::find_if(s.begin(), s.end(), [&](const dbf::FieldDesc& d) { return d.name == name; });
    ASSERT_NE(f, s.end()) << name;
    EXPECT_EQ(f->type, value.type_letter()) << name;
  }
  // The save's rows go to the journal as they are: its fields lead, in order.
  const common::Structure journal = common::CREARDBF("ZQtracon.org");
  ASSERT_GE(s.size(), journal.size());
  for (size_t i = 0; i < journal.size(); ++i) EXPECT_EQ(s[i].name, journal[i].name);
}

}  // namespace
