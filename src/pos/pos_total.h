// The totals of a counter ticket. Prices at the counter are whole pesos:
// the class totals, the subtotal and the bases are summed from amounts
// rounded to whole units, and the ticket total (CALCTPV) is worked out
// from those class totals, so the finish, the save and the tests agree to
// the cent.
//
// VAT modes of a terminal: "0" no VAT, "1" prices without VAT (VAT added),
// "2" VAT added plus surcharges and the consumption tax, "3" prices with
// VAT included (the VAT is shown, never added).
#pragma once

#include <array>
#include <vector>

#include "sales/document_totals.h"

namespace pos {

// The line sums of the finish.
struct TicketSums {
  double subtotal = 0;                   // XTOTAL_PAR: whole-unit line amounts
  double base_subtotal = 0;              // XTOT_PAR3: whole-unit bases of the lines with a class
  std::array<double, 4> class_total{};   // XTOT_A..D: whole-unit amounts per class
  std::array<double, 4> class_vat{};     // the VAT shown per class (G_REDONDEO decimals)
  double consumption = 0;                // XCONSUMO: CONSUMO x CANTIDAD
  double vat_shown() const { return class_vat[0] + class_vat[1] + class_vat[2] + class_vat[3]; }
};

TicketSums sum_ticket_lines(const std::vector<sales::TotalsLine>& lines, const sales::VatRates& rates, char mode,
                            int decimals);

// What CALCTPV leaves: the class totals after the discount, their bases,
// VAT and surcharges, the discount amount and the ticket total.
struct TicketTotal {
  std::array<double, 4> class_total{};  // XTOT_A..D before the VAT replaces them
  std::array<double, 4> base{};         // BASE_A..D (modes "1" and "2")
  std::array<double, 4> vat{};          // XTOT_A..D
  std::array<double, 4> surcharge{};    // XTOT_AS..DS
  double discount_amount = 0;
  double total = 0;
};

// The ticket total from the class totals `s` under document discount
// `discount` %. Bases of modes "0" and "3" are not touched (the save works
// out the mode "3" bases line by line): `base` comes back as `bases_before`.
TicketTotal ticket_total(const TicketSums& s, const sales::VatRates& rates, char mode, double discount,
                         const std::array<double, 4>& bases_before = {});

// A mode "3" line split into its whole-unit base and VAT.
struct LineBase {
  double base = 0, vat = 0;
};
LineBase included_line_base(double amount, double rate);

// The terminal's VAT mode for the ticket: the one stored when the ticket
// opened (XRECARGOPV), else the terminal parameter LPARMTPIVP, else "1".
char ticket_vat_mode();

void register_pos_total_functions();

}  // namespace pos
