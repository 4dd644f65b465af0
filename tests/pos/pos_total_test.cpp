// Ticket totals worked by hand: the terminal's VAT mode, the counter
// customer's discount and the company's rounding, what the finish shows
// (base after the discount, VAT, the total to pay) and CALCTPV by name over
// the ticket's lines.
#include "pos/pos_total.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sales/sale_document.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using sales::TotalsLine;
using xb::Value;

// Class B at 16 %, class A exempt, as the sample company has them.
void rates(int decimals) {
  for (const auto& [name, rate] : {std::pair{"IVA_A", 0.0}, {"IVA_B", 16.0}, {"IVA_C", 0.0}, {"IVA_D", 0.0},
                                   {"IVA_AS", 0.0}, {"IVA_BS", 0.0}, {"IVA_CS", 0.0}, {"IVA_DS", 0.0}})
    xb::declare_public(name, Value::num(rate, 6, 2), true);
  xb::declare_public("G_REDONDEO", Value::num(decimals), true);
}

// R(x) rounds half away from zero to the decimals. Mode "3": a line's base
// x3 = R(x / 1.16) of its discounted amount x, its VAT R(x - x3), the base
// shown the sum of the bases; mode "1": the VAT R(x x 16 %) added to the
// net R(lines - discount).
TEST(TicketTotal, HandWorkedTickets) {
  const struct {
    const char* what;
    char mode;
    int dec;
    double discount;
    std::vector<TotalsLine> lines;
    double base, vat, total, tot_b;
  } cases[] = {
      {"VAT included: 11600 is 10000 and 1600", '3', 2, 0, {{"7701", 'B', 11600, 0, 1}}, 10000, 1600, 11600, 1600},
      {"VAT added to the same line", '1', 2, 0, {{"7701", 'B', 11600, 0, 1}}, 11600, 1856, 13456, 1856},
      // 1.5 of M001 at 950: 1425, of base R(1228.45) = 1228.
      {"a ticket of 1425", '3', 0, 0, {{"M001", 'B', 1425, 0, 1}}, 1228, 197, 1425, 197},
      // The customer's 10 %: 1282.50 of base R(1105.60) = 1106 and VAT
      // R(176.50) = 177, so the finish shows 1106 + 177 = 1283.
      {"the customer's discount, VAT included", '3', 0, 10, {{"M001", 'B', 1425, 0, 1}}, 1106, 177, 1283, 177},
      // 900 and 450 after 10 %: net 1350, VAT R(144) on the class-B 900.
      {"the customer's discount, VAT added", '1', 0, 10, {{"M001", 'B', 1000, 0, 1}, {"D001", 'A', 500, 0, 1}}, 1350,
       144, 1494, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rates(c.dec);
    const sales::DocumentTotals t = pos::ticket_totals(c.lines, c.mode, c.discount);
    EXPECT_DOUBLE_EQ(t.net, c.base);
    EXPECT_DOUBLE_EQ(t.vat_sum, c.vat);
    EXPECT_DOUBLE_EQ(t.total, c.total);
    EXPECT_DOUBLE_EQ(t.vat[1], c.tot_b);
    EXPECT_DOUBLE_EQ(t.income_withholding + t.vat_withholding + t.municipal_withholding, 0);
  }
}

class CalctpvByName : public salestest::SaleDocumentTest {};

// CALCTPV by name totals the ticket's lines under its discount and the
// terminal's mode, and leaves the class VAT and bases for the header.
TEST_F(CalctpvByName, TotalsTheLinesOfTheTicket) {
  pos::register_pos_total_functions();
  rates(0);
  xb::PrivateFrame frame("CALCTPVTEST");
  buffer({{"M001", "B", 1.5, 1425}, {"D001", "A", 1, 500}});
  xb::declare_public("XRECARGOPV", Value::str("3"), true);
  xb::declare_public("XDESCUENTO", Value::num(0, 6, 2), true);
  // 1228 + 197 of M001 and the exempt 500.
  EXPECT_DOUBLE_EQ(xb::call_function("CALCTPV", {}).n(), 1925);
  EXPECT_DOUBLE_EQ(xb::var_number("XTOT_B"), 197);
  EXPECT_DOUBLE_EQ(xb::var_number("BASE_B"), 1228);
  EXPECT_DOUBLE_EQ(xb::var_number("BASE_A"), 500);
  EXPECT_EQ(xb::var_text("XRECARGO"), "3");
}

}  // namespace
