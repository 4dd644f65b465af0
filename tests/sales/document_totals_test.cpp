// The document totals: documents worked by hand from the totals rules,
// across the VAT modes, discounts, freight, rounding decimals, returns and
// withholdings; CALCOTRSFAC by name over a work table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "sales/document_totals.h"
#include "sales/withholding_rates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/settings.h"

namespace {

using sales::DocumentTotals;
using sales::TotalsLine;
using sales::TotalsParams;
using xb::Value;

sales::VatRates sample_rates() {
  sales::VatRates r;
  r.vat = {16, 0, 8, 19};
  r.surcharge = {1, 0, 0.5, 2};
  return r;
}

// Odd cents on purpose: every rounding step shows at 0 decimals.
std::vector<TotalsLine> sample_lines(bool freight) {
  std::vector<TotalsLine> lines = {
      {"ITEM-A", 'A', 1234.57, 2.5, 3},
      {"ITEM-B", 'B', 1000.00, 0, 1},
      {"ITEM-C", 'c', 333.33, 1.25, 2},
      {"ITEM-D", 'D', 89.99, 0, 1},
      {"TEXTO LIBRE", ' ', 0, 0, 1},
  };
  if (freight) lines.push_back({"TR-FLETES-1", 'A', 150.55, 0, 1});
  return lines;
}

// Documents worked by hand from the totals rules: R(x) rounds half away
// from zero to the decimals; a line's discounted amount x = a (1 - d/100)
// (freight keeps a); modes "0" to "2" take D = the lines' a - x unrounded,
// net N = R(G - D), VAT per line R(x r/100); mode "3" splits what is paid,
// R(sum of x), into the classes' rounded parts (the rest on the largest),
// takes a class's base as its lines' R(x / (1 + r/100)) (an exempt class's
// as its part) and its VAT as the rest of its part; total N + VAT (+
// consumption tax in mode "2"); the class bases add up to N; the
// withholdings R(x p/100) per line (of the line's base in mode "3") and the
// VAT withholding R(VAT v/100). Rates: A 16 %, B 0 %, surcharge of A 1 %.
struct WorkedCase {
  const char* what;
  char mode;
  int dec;
  double discount;
  std::vector<TotalsLine> lines;
  double net, vat, total, discount_shown, tot_a, base_a, base_b, income, vat_withheld, municipal;
};

TEST(DocumentTotals, HandWorkedDocuments) {
  const std::vector<TotalsLine> ab = {{"P1", 'A', 1000, 0, 1}, {"P2", 'B', 1000, 0, 1}};
  const std::vector<TotalsLine> two_1005 = {{"M001", 'A', 1005, 0, 1}, {"D001", 'B', 1005, 0, 1}};
  const WorkedCase cases[] = {
      {"VAT added", '1', 2, 0, ab, 2000, 160, 2160, 0, 160, 1000, 1000, 50, 24, 19.32},
      {"VAT included, whole units", '3', 0, 0, ab, 1862, 138, 2000, 0, 138, 862, 1000, 47, 21, 18},
      {"no VAT", '0', 2, 0, ab, 2000, 0, 2000, 0, 0, 1000, 1000, 50, 0, 19.32},
      {"freight keeps its amount under a discount", '1', 2, 10,
       {{"P1", 'A', 1000, 0, 1}, {"FLETES", 'A', 100, 0, 1}}, 1000, 160, 1160, 100, 160, 1000, 0, 25, 24, 9.66},
      // 904.50 each after 10 %: the discount is 201 (not 2 x 101), the net
      // 1809 and the VAT R(144.72) = 145: 1954. The bases, 904.50 each,
      // round to 905 twice; the rest of -1 goes to the first of the
      // largest, so they add up to the net value.
      {"the discount is not rounded line by line", '1', 0, 10, two_1005, 1809, 145, 1954, 201, 145, 904, 905, 46,
       22, 18},
      // 33 holds a base of R(28.45) = 28 and a VAT of 5 (not R(28 x 16 %)
      // = 4): base and VAT add up to what the customer pays.
      {"VAT included: a price is its base plus its VAT", '3', 0, 0,
       {{"P1", 'A', 33, 0, 1}, {"P2", 'A', 1000, 0, 1}}, 890, 143, 1033, 0, 143, 890, 0, 23, 21, 8},
      // 1160 less 10 % is 1044, of base R(900) = 900: VAT 144, the
      // discount 1000 - 900.
      {"VAT included under a discount", '3', 0, 10, {{"P1", 'A', 1160, 0, 1}}, 900, 144, 1044, 100, 144, 900, 0, 23,
       22, 9},
      // 904.50 of each class is paid: 1809, parts R(904.50) = 905 each less
      // the rest of 1 on the first; A's base R(779.74) = 780 and VAT 124,
      // B (exempt) 905: 1809. The discount in bases: 866 + 1005 - 1685.
      {"VAT included under a discount, an exempt class beside", '3', 0, 10, two_1005, 1685, 124, 1809, 186, 124, 780,
       905, 43, 19, 17},
      // A return: halves away from zero, below zero too.
      {"a return", '1', 0, 10, {{"P1", 'A', -1005, 0, 1}}, -905, -145, -1050, -100, -145, -905, 0, -23, -22, -9},
  };
  sales::VatRates rates;
  rates.vat = {16, 0, 0, 0};
  rates.surcharge = {1, 0, 0, 0};
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(c.what);
    TotalsParams p;
    p.mode = c.mode;
    p.decimals = c.dec;
    p.discount = c.discount;
    p.rates = rates;
    p.income_rate = 2.5;
    p.vat_rate = 15;
    p.municipal_rate = 0.966;
    const DocumentTotals t = sales::compute_totals(c.lines, p);
    EXPECT_DOUBLE_EQ(t.net, c.net);
    EXPECT_DOUBLE_EQ(t.vat_sum, c.vat);
    EXPECT_DOUBLE_EQ(t.total, c.total);
    EXPECT_DOUBLE_EQ(t.discount_amount, c.discount_shown);
    EXPECT_DOUBLE_EQ(t.vat[0], c.tot_a);
    EXPECT_DOUBLE_EQ(t.base[0], c.base_a);
    EXPECT_DOUBLE_EQ(t.base[1], c.base_b);
    EXPECT_DOUBLE_EQ(t.income_withholding, c.income);
    EXPECT_DOUBLE_EQ(t.vat_withholding, c.vat_withheld);
    EXPECT_DOUBLE_EQ(t.municipal_withholding, c.municipal);
  }
}

// Mode "2" adds the consumption tax; the surcharges are kept per class for
// the header and, as the rules have it, not added to a sale's total.
TEST(DocumentTotals, ModeTwoAddsTheConsumptionTax) {
  sales::VatRates rates;
  rates.vat = {16, 0, 0, 0};
  rates.surcharge = {1, 0, 0, 0};
  TotalsParams p;
  p.mode = '2';
  p.rates = rates;
  const DocumentTotals t = sales::compute_totals({{"P1", 'A', 1000, 2.5, 2}}, p);
  EXPECT_DOUBLE_EQ(t.vat_sum, 160);
  EXPECT_DOUBLE_EQ(t.surcharge[0], 10);
  EXPECT_DOUBLE_EQ(t.consumption, 5);
  EXPECT_DOUBLE_EQ(t.total, 1165);
}

// What the summary shows adds up as the header stores it, whatever the
// mode, discount, freight and decimals: the class bases make the net
// value, the class VAT the VAT shown, net and VAT the total, and the lines
// less the discount shown the net value.
TEST(DocumentTotals, TheFiguresAddUpInEveryModeAndRounding) {
  auto cents = [](double x) { return std::llround(x * 100); };
  for (char mode : {'0', '1', '2', '3'})
    for (double discount : {0.0, 10.0, 33.3})
      for (bool freight : {false, true})
        for (int dec : {0, 1, 2}) {
          SCOPED_TRACE(std::string("mode ") + mode + " discount " + std::to_string(discount) + " freight " +
                       (freight ? "yes" : "no") + " decimals " + std::to_string(dec));
          TotalsParams p;
          p.mode = mode;
          p.discount = discount;
          p.decimals = dec;
          p.rates = sample_rates();
          const DocumentTotals t = sales::compute_totals(sample_lines(freight), p);
          long long bases = 0, vat = 0;
          for (int c = 0; c < 4; ++c) {
            bases += cents(t.base[c]);
            vat += cents(t.vat[c]);
          }
          EXPECT_EQ(bases, cents(t.net));
          EXPECT_EQ(vat, cents(t.vat_sum));
          EXPECT_EQ(cents(t.total), cents(t.net) + cents(t.vat_sum) + (mode == '2' ? cents(t.consumption) : 0));
          EXPECT_EQ(cents(mode == '3' ? t.base_sum : t.gross) - cents(t.discount_amount), cents(t.net));
          // Every figure at the company's decimals.
          for (double f : {t.net, t.vat_sum, t.total, t.discount_amount})
            EXPECT_DOUBLE_EQ(f, xb::round_decimal(f, dec)) << f;
          if (mode == '0') {
            EXPECT_EQ(vat, 0);
          }
        }
}

TEST(DocumentTotals, ClearingWithholdOrDiscountTakesThemOut) {
  TotalsParams p;
  p.rates = sample_rates();
  p.discount = 10;
  p.income_rate = 3.5;
  p.vat_rate = 15;
  p.municipal_rate = 0.966;
  const DocumentTotals with = sales::compute_totals(sample_lines(true), p);
  EXPECT_GT(with.income_withholding, 0);
  EXPECT_GT(with.vat_withholding, 0);
  EXPECT_GT(with.municipal_withholding, 0);

  p.withhold = false;
  const DocumentTotals without = sales::compute_totals(sample_lines(true), p);
  EXPECT_EQ(without.income_withholding, 0);
  EXPECT_EQ(without.vat_withholding, 0);
  EXPECT_EQ(without.municipal_withholding, 0);
  EXPECT_EQ(without.withholdings(), 0);
  EXPECT_DOUBLE_EQ(without.total, with.total);  // the total never carries the withholdings

  p.apply_discount = false;
  EXPECT_EQ(sales::compute_totals(sample_lines(true), p).discount_amount, 0);
}

TEST(DocumentTotals, LineSumsOfTheFinish) {
  sales::VatRates rates;
  rates.vat = {16, 0, 0, 0};
  const std::vector<TotalsLine> lines = {{"P1", 'a', 1000.40, 2, 3},
                                         {"P2", 'B', 500.60, 0, 1},
                                         {"ENVIO FLETES", 'B', 99.50, 0, 1},
                                         {"Texto libre", ' ', 0, 0, 1}};
  const sales::LineSums s = sales::sum_lines(lines, rates, 0);
  EXPECT_DOUBLE_EQ(s.subtotal, 1000 + 501 + 100);
  EXPECT_DOUBLE_EQ(s.base_subtotal, 862 + 501 + 100);  // the free-text line has no class
  EXPECT_DOUBLE_EQ(s.class_amount[0], 1000);
  EXPECT_DOUBLE_EQ(s.class_amount[1], 601);
  EXPECT_DOUBLE_EQ(s.freight, 100);
  EXPECT_EQ(s.freight_class, 'B');
  EXPECT_DOUBLE_EQ(s.consumption, 6);
}

// CALCOTRSFAC by name reads the work table and the document's variables
// and writes the totals back.
class CalcByName : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sales::register_document_totals_functions();
    dbf::Table::create(dir.file("zqwo1ges.dbf"), {{"NO_PARTE", 'C', 40, 0, 0},
                                                  {"CANTIDAD", 'N', 12, 2, 0},
                                                  {"PRECI_TOT", 'N', 15, 2, 0},
                                                  {"IVA", 'C', 1, 0, 0},
                                                  {"CONSUMO", 'N', 12, 2, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& b = dbf::workareas().open(dir.file("zqwo1ges.dbf"), "BUFFER", opt);
    add(b, "P1", 1, 1000, "A", 5);
    add(b, "P2", 2, 1000, "B", 0);
    add(b, "FLETES", 1, 100, "A", 0);
    add(b, "BORRADA", 1, 5000, "A", 0);  // a deleted line counts nowhere,
    b.delete_record();
    b.commit();
    xb::settings().deleted = false;  // even with SET DELETED OFF
    b.go_top();
    for (auto [name, value] : {std::pair{"IVA_A", 16.0}, {"IVA_B", 0.0}, {"IVA_C", 0.0}, {"IVA_D", 0.0},
                               {"IVA_AS", 1.0}, {"IVA_BS", 0.0}, {"IVA_CS", 0.0}, {"IVA_DS", 0.0},
                               {"G_REDONDEO", 2.0}, {"XDESCUENTO", 10.0}, {"NPORRETFTE", 3.5},
                               {"NPORRETIVA", 15.0}, {"NPORRETICA", 0.0}})
      xb::declare_public(name, Value::num(value, -1, 2), true);
    xb::declare_public("XRECARGO", Value::str("1"), true);
    xb::declare_public("XXRECARGO", Value::str("2"), true);
  }
  void TearDown() override {
    xb::settings() = xb::Settings();
    EngineTest::TearDown();
  }
  static void add(dbf::WorkArea& b, const char* code, double qty, double amount, const char* cls, double cons) {
    ASSERT_TRUE(b.append_blank());
    b.put(b.field_index("NO_PARTE"), Value::str(code));
    b.put(b.field_index("CANTIDAD"), Value::num(qty, 12, 2));
    b.put(b.field_index("PRECI_TOT"), Value::num(amount, 15, 2));
    b.put(b.field_index("IVA"), Value::str(cls));
    b.put(b.field_index("CONSUMO"), Value::num(cons, 12, 2));
  }
};

TEST_F(CalcByName, WritesTheDocumentVariablesAndReturnsTheDisplays) {
  // The caller's frame: the totals it did not declare become its privates.
  xb::PrivateFrame caller("ZQTPRFAC");
  // Mode "2" as the chooser left it: 900 + 900 + 100 (freight undiscounted),
  // VAT 16 % on 900 + 100 of class A, consumption 5.
  const Value shown = xb::call_function("CALCOTRSFAC", {Value::logical(true), Value::logical(true)});
  ASSERT_TRUE(shown.is_array());
  const std::vector<Value>& v = shown.a()->items;
  ASSERT_EQ(v.size(), 5u);
  EXPECT_DOUBLE_EQ(v[0].n(), 31.5 + 31.5 + 3.5 + 24);  // income 3.5 %, VAT 15 % of 160
  EXPECT_DOUBLE_EQ(v[1].n(), 1900);
  EXPECT_DOUBLE_EQ(v[2].n(), 1900 + 160 + 5);
  EXPECT_DOUBLE_EQ(v[3].n(), 200);
  EXPECT_DOUBLE_EQ(v[4].n(), 160);
  EXPECT_EQ(xb::var_text("XRECARGO"), "2");
  EXPECT_DOUBLE_EQ(xb::var_number("XTOTAL_FAC"), 2065);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOT_A"), 160);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOT_AS"), 10);
  EXPECT_DOUBLE_EQ(xb::var_number("BASE_A"), 1000);
  EXPECT_DOUBLE_EQ(xb::var_number("BASE_B"), 900);
  EXPECT_DOUBLE_EQ(xb::var_number("XRETEFAVOR"), 66.5);
  EXPECT_DOUBLE_EQ(xb::var_number("XRETIVA"), 24);
  EXPECT_DOUBLE_EQ(xb::var_number("XRETICA"), 0);

  xb::call_function("CALCOTRSFAC", {Value::logical(false), Value::logical(false)});
  EXPECT_DOUBLE_EQ(xb::var_number("XRETEFAVOR"), 0);
  EXPECT_DOUBLE_EQ(xb::var_number("XRETIVA"), 0);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOTAL_FAC"), 2100 + 176 + 5);

  // The consumption tax the finish summed, when there is one, is the one
  // the total carries.
  xb::declare_public("XCONSUMO", Value::num(7.5, -1, 2), true);
  xb::call_function("CALCOTRSFAC", {Value::logical(false), Value::logical(false)});
  EXPECT_DOUBLE_EQ(xb::var_number("XTOTAL_FAC"), 2100 + 176 + 7.5);
  xb::release_var("XCONSUMO");
}

}  // namespace
