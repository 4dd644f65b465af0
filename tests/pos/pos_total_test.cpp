// Ticket totals: the line sums of the finish and CALCTPV over the four VAT
// modes, with and without a document discount, against a replay of the
// rules written out here term by term.
#include "pos/pos_total.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using sales::TotalsLine;
using sales::VatRates;

// Whole units, halves away from zero, as the cashier's receipt shows them.
double R0(double x) { return std::floor(std::fabs(x) + 0.5 + 1e-9) * (x < 0 ? -1 : 1); }
double R2(double x) { return std::floor(std::fabs(x) * 100 + 0.5 + 1e-7) / 100 * (x < 0 ? -1 : 1); }

VatRates rates() {
  VatRates r;
  r.vat = {16, 16, 5, 0};
  r.surcharge = {4, 1, 0.5, 0};
  return r;
}

const std::vector<TotalsLine> kLines = {
    {"7701", 'B', 11600, 0, 1},
    {"7702", 'A', 2333.5, 50, 2},
    {"7703", 'c', 999.4, 0, 3},
    {"", ' ', 0, 0, 0},  // a text line
    {"7704", 'D', 1250, 10, 1},
};

struct Replay {
  double total = 0, discount = 0;
  double vat[4] = {}, surcharge[4] = {}, base[4] = {};
};

// The rules as the cashier's manual states them, one term at a time.
Replay replay(char mode, double d) {
  const VatRates r = rates();
  double par = 0, par3 = 0, consumo = 0, cls[4] = {};
  for (const TotalsLine& l : kLines) {
    par += R0(l.amount);
    consumo += R2(l.consumption * l.quantity);
    int c = -1;
    switch (l.vat_class) {
      case 'A': case 'a': c = 0; break;
      case 'B': case 'b': c = 1; break;
      case 'C': case 'c': c = 2; break;
      case 'D': case 'd': c = 3; break;
    }
    if (c < 0) continue;
    cls[c] += R0(l.amount);
    par3 += R0(l.amount / (1 + r.vat[c] / 100));
  }
  Replay out;
  if (d != 0) {
    out.discount = R0((mode == '3' ? par3 : par) * d / 100);
    for (double& c : cls) c = R0(c * (1 - d / 100));
  }
  double taxes = 0;
  if (mode == '1' || mode == '2') {
    for (int c = 0; c < 4; ++c) {
      out.base[c] = cls[c];
      if (mode == '2') out.surcharge[c] = R0(cls[c] * r.surcharge[c] / 100);
      out.vat[c] = R0(cls[c] * r.vat[c] / 100);
      taxes += out.vat[c] + out.surcharge[c];
    }
  }
  out.total = par - out.discount + taxes + (mode == '2' ? consumo : 0);
  return out;
}

TEST(TicketTotal, EveryModeWithAndWithoutDiscountMatchesTheReplay) {
  for (const char mode : {'0', '1', '2', '3'}) {
    for (const double d : {0.0, 7.5, 10.0, 33.0}) {
      const pos::TicketSums s = pos::sum_ticket_lines(kLines, rates(), mode, 2);
      const pos::TicketTotal t = pos::ticket_total(s, rates(), mode, d);
      const Replay want = replay(mode, d);
      const std::string what = std::string("mode ") + mode + " discount " + std::to_string(d);
      EXPECT_DOUBLE_EQ(t.total, want.total) << what;
      EXPECT_DOUBLE_EQ(t.discount_amount, want.discount) << what;
      for (int c = 0; c < 4; ++c) {
        EXPECT_DOUBLE_EQ(t.vat[c], want.vat[c]) << what << " class " << c;
        EXPECT_DOUBLE_EQ(t.surcharge[c], want.surcharge[c]) << what << " class " << c;
        EXPECT_DOUBLE_EQ(t.base[c], want.base[c]) << what << " class " << c;
      }
    }
  }
}

TEST(TicketTotal, VatIncludedLineOf11600At16PercentIsBase10000AndVat1600) {
  const std::vector<TotalsLine> one = {{"7701", 'B', 11600, 0, 1}};
  const pos::TicketSums s = pos::sum_ticket_lines(one, rates(), '3', 2);
  EXPECT_DOUBLE_EQ(s.base_subtotal, 10000);
  EXPECT_DOUBLE_EQ(s.class_vat[1], 1600);
  EXPECT_DOUBLE_EQ(pos::ticket_total(s, rates(), '3', 0).total, 11600);
  const pos::LineBase b = pos::included_line_base(11600, 16);
  EXPECT_DOUBLE_EQ(b.base, 10000);
  EXPECT_DOUBLE_EQ(b.vat, 1600);
  // VAT added: the same line is 11600 plus its 16 %.
  const pos::TicketSums s1 = pos::sum_ticket_lines(one, rates(), '1', 2);
  EXPECT_DOUBLE_EQ(s1.class_vat[1], 1856);
  EXPECT_DOUBLE_EQ(pos::ticket_total(s1, rates(), '1', 0).total, 13456);
}

// CALCTPV by name reads the finish's sums from the memory variables and
// leaves the class VAT, surcharges and bases in them.
TEST(TicketTotal, CalctpvByNameWorksOnTheMemoryVariables) {
  xb::PrivateFrame frame("CALCTPVTEST");
  const pos::TicketSums s = pos::sum_ticket_lines(kLines, rates(), '2', 2);
  const char* letters = "ABCD";
  for (int c = 0; c < 4; ++c) {
    const std::string l(1, letters[c]);
    xb::declare_private("IVA_" + l, xb::Value::num(rates().vat[c]));
    xb::declare_private("IVA_" + l + "S", xb::Value::num(rates().surcharge[c]));
    xb::declare_private("XTOT_" + l, xb::Value::num(s.class_total[c]));
    xb::declare_private("BASE_" + l, xb::Value::num(0));
  }
  xb::declare_private("XTOTAL_PAR", xb::Value::num(s.subtotal));
  xb::declare_private("XTOT_PAR3", xb::Value::num(s.base_subtotal));
  xb::declare_private("XCONSUMO", xb::Value::num(s.consumption));
  xb::declare_private("XDESCUENTO", xb::Value::num(7.5));
  xb::declare_private("XRECARGOPV", xb::Value::str("2"));
  const Replay want = replay('2', 7.5);
  EXPECT_DOUBLE_EQ(xb::call_function("CALCTPV", {}).n(), want.total);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOT_B"), want.vat[1]);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOT_AS"), want.surcharge[0]);
  EXPECT_DOUBLE_EQ(xb::var_number("BASE_C"), want.base[2]);
}

}  // namespace
