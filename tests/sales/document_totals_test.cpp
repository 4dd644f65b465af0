// The document totals: a table of VAT modes, discounts, freight, rounding
// decimals and withholding thresholds checked to the cent against a replay
// written here straight from the totals rules; the hand-worked documents;
// CALCOTRSFAC by name over a work table.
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

constexpr double kCent = 0.005;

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

// The totals rules, replayed line by line. R is the company's rounding of
// every term (half away from zero on the decimal value).
struct Replay {
  std::array<double, 4> vat{}, surcharge{}, base{};
  double income = 0, vat_withheld = 0, municipal = 0, D = 0, S = 0, N = 0, total = 0;
};

Replay replay(const std::vector<TotalsLine>& lines, char mode, double discount, double p, double v, double m,
              int dec, const sales::VatRates& rates) {
  auto R = [dec](double x) { return xb::round_decimal(x, dec); };
  Replay out;
  double G = 0, B = 0, consumption = 0;
  for (const TotalsLine& l : lines) {
    int c = 0;
    if (l.vat_class != ' ') c = std::toupper(l.vat_class) - 'A';
    const double r = rates.vat[c], rs = rates.surcharge[c], a = l.amount;
    G += a;
    B += R(a / (1 + r / 100));
    const bool freight = l.code.find("FLETES") != std::string::npos;
    const double x = freight ? a : a * (1 - discount / 100);
    const double x3 = R(x / (1 + r / 100));
    if (mode == '3') {
      out.income += R(x3 * p / 100);
      out.municipal += R(x3 * m / 100);
      out.S += R(x - x3);
      out.D += R(a / (1 + r / 100)) - x3;
    } else {
      out.income += R(x * p / 100);
      out.municipal += R(x * m / 100);
      if (mode != '0') out.S += R(x * r / 100);
      out.D += R(a - x);  // each term rounded, then summed
    }
    const double taxed = mode == '3' ? x3 : x;
    if (mode != '0') {
      out.vat[c] += R(taxed * r / 100);
      out.surcharge[c] += R(taxed * rs / 100);  // "sin IVA": no surcharge either
    }
    out.base[c] += R(taxed);
    consumption += R(l.consumption * l.quantity);
  }
  out.N = mode == '3' ? B - out.D : R(G - out.D);
  out.vat_withheld = mode == '0' ? 0 : R(out.S * v / 100);
  out.total = out.N + out.S + (mode == '2' ? consumption : 0);
  return out;
}

TEST(DocumentTotals, ModesDiscountsFreightRoundingAndThresholdsAgreeWithTheRulesToTheCent) {
  const sales::VatRates rates = sample_rates();
  for (char mode : {'0', '1', '2', '3'})
    for (double discount : {0.0, 10.0})
      for (bool freight : {false, true})
        for (int dec : {0, 2})
          for (bool below : {true, false}) {
            SCOPED_TRACE(std::string("mode ") + mode + " discount " + std::to_string(discount) + " freight " +
                         (freight ? "yes" : "no") + " decimals " + std::to_string(dec) +
                         (below ? " subtotal VALOR - 1" : " subtotal VALOR"));
            const std::vector<TotalsLine> lines = sample_lines(freight);
            const double subtotal = sales::sum_lines(lines, rates, dec).subtotal;
            // Income and municipal concepts start at the subtotal or one unit
            // above it; the VAT concept has no threshold.
            sales::ConceptCards cards;
            cards.income = sales::ConceptCard{below ? subtotal + 1 : subtotal, 3.5};
            cards.vat = sales::ConceptCard{0, 15};
            cards.municipal = sales::ConceptCard{below ? subtotal + 1 : subtotal, 0.966};
            const sales::WithholdingRates w = sales::fill_from_cards({}, cards, subtotal);
            EXPECT_EQ(w.income, below ? 0 : 3.5);
            EXPECT_EQ(w.municipal, below ? 0 : 0.966);

            TotalsParams prm;
            prm.mode = mode;
            prm.discount = discount;
            prm.income_rate = w.income;
            prm.vat_rate = w.vat;
            prm.municipal_rate = w.municipal;
            prm.decimals = dec;
            prm.rates = rates;
            const DocumentTotals t = sales::compute_totals(lines, prm);
            const Replay e = replay(lines, mode, discount, w.income, w.vat, w.municipal, dec, rates);
            for (int c = 0; c < 4; ++c) {
              EXPECT_NEAR(t.vat[c], e.vat[c], kCent) << "class " << c;
              EXPECT_NEAR(t.surcharge[c], e.surcharge[c], kCent) << "class " << c;
              EXPECT_NEAR(t.base[c], e.base[c], kCent) << "class " << c;
            }
            EXPECT_NEAR(t.income_withholding, e.income, kCent);
            EXPECT_NEAR(t.vat_withholding, e.vat_withheld, kCent);
            EXPECT_NEAR(t.municipal_withholding, e.municipal, kCent);
            EXPECT_NEAR(t.discount_amount, e.D, kCent);
            EXPECT_NEAR(t.vat_sum, e.S, kCent);
            EXPECT_NEAR(t.net, e.N, kCent);
            EXPECT_NEAR(t.total, e.total, kCent);
            EXPECT_NEAR(t.withholdings(), e.income + e.vat_withheld + e.municipal, kCent);
            if (below) {
              EXPECT_EQ(t.income_withholding, 0);
            }
            if (mode == '0') {
              EXPECT_EQ(t.vat_sum, 0);
              EXPECT_EQ(t.vat_withholding, 0);
              EXPECT_NEAR(t.total, t.net, kCent);
            }
          }
}

struct WorkedCase {
  const char* what;
  char mode;
  int dec;
  double discount;
  std::vector<TotalsLine> lines;
  double net, vat, total, tot_a, base_a, base_b, discount_amount;
};

TEST(DocumentTotals, HandWorkedDocuments) {
  const std::vector<TotalsLine> ab = {{"P1", 'A', 1000, 0, 1}, {"P2", 'B', 1000, 0, 1}};
  const WorkedCase cases[] = {
      {"VAT added", '1', 2, 0, ab, 2000, 160, 2160, 160, 1000, 1000, 0},
      {"VAT included, whole units", '3', 0, 0, ab, 1862, 138, 2000, 138, 862, 1000, 0},
      {"no VAT", '0', 2, 0, ab, 2000, 0, 2000, 0, 1000, 1000, 0},
      {"freight keeps its amount under a discount", '1', 2, 10,
       {{"P1", 'A', 1000, 0, 1}, {"FLETES", 'A', 100, 0, 1}}, 1000, 160, 1160, 160, 1000, 0, 100},
  };
  sales::VatRates rates;
  rates.vat = {16, 0, 0, 0};
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(c.what);
    TotalsParams p;
    p.mode = c.mode;
    p.decimals = c.dec;
    p.discount = c.discount;
    p.rates = rates;
    const DocumentTotals t = sales::compute_totals(c.lines, p);
    EXPECT_DOUBLE_EQ(t.net, c.net);
    EXPECT_DOUBLE_EQ(t.vat_sum, c.vat);
    EXPECT_DOUBLE_EQ(t.total, c.total);
    EXPECT_DOUBLE_EQ(t.vat[0], c.tot_a);
    EXPECT_DOUBLE_EQ(t.base[0], c.base_a);
    EXPECT_DOUBLE_EQ(t.base[1], c.base_b);
    EXPECT_DOUBLE_EQ(t.discount_amount, c.discount_amount);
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
