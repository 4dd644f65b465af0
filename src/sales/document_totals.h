// The totals of a sales document: VAT by class, surcharges, bases, the
// document discount and the three withholdings, computed from the lines of
// the work table. `compute_totals` and `sum_lines` are pure: the same lines
// and parameters always give the same figures, so the summary dialog, the
// save and the tests agree to the cent.
//
// Rounding: one rule, R(x) = x rounded half away from zero to the company's
// rounding decimals (G_REDONDEO), for every figure shown and stored. VAT
// added, surcharges and withholdings are rounded line by line and summed;
// the document discount is not rounded per line: the net value is
// R(lines - discount). In VAT mode "3" (prices with VAT) what is paid,
// R(lines - discount), is split by class into rounded parts that add up to
// it; a class's base is the sum of its lines' rounded bases (an exempt
// class's, its part) and its VAT the rest of its part.
// Invariants the summary and the header keep: the bases of the classes add
// up to the net value, the class VAT to the VAT shown, and total = net +
// VAT (+ consumption tax in mode "2"); the discount shown is the lines (in
// mode "3" their bases) less the net value.
// Freight: a line whose code contains "FLETES" is freight; freight carries
// no document discount. The header's freight total and the totals use this
// one rule.
//
// CALCOTRSFAC(lWithhold, lApplyDiscount) is the same engine by name over
// the work table BUFFER and the memory variables of the document.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace dbf {
class WorkArea;
}

namespace sales {

// One line of the work table as the totals see it.
struct TotalsLine {
  std::string code;        // NO_PARTE
  char vat_class = ' ';    // IVA: "A" to "D"; blank on a free-text line
  double amount = 0;       // PRECI_TOT: line amount after its own discount
  double consumption = 0;  // CONSUMO: consumption tax per unit
  double quantity = 0;     // CANTIDAD
};

// The VAT (IVA_A..IVA_D) and surcharge (IVA_AS..IVA_DS) percentages, per
// class A to D.
struct VatRates {
  std::array<double, 4> vat{};
  std::array<double, 4> surcharge{};
};

struct TotalsParams {
  char mode = '1';          // "0" no VAT, "1" VAT added, "2" plus consumption, "3" VAT included
  double discount = 0;      // document discount %
  double income_rate = 0;   // income withholding %
  double vat_rate = 0;      // VAT withholding %
  double municipal_rate = 0;  // municipal withholding %
  bool withhold = true;       // cleared: no withholding at all
  bool apply_discount = true;  // cleared: no document discount
  int decimals = 2;           // G_REDONDEO
  VatRates rates;
  // The consumption tax the finish summed (XCONSUMO); without it, the
  // lines' own CONSUMO x CANTIDAD.
  std::optional<double> consumption;
};

struct DocumentTotals {
  std::array<double, 4> vat{};        // XTOT_A..XTOT_D
  std::array<double, 4> surcharge{};  // XTOT_AS..XTOT_DS
  std::array<double, 4> base{};       // BASE_A..BASE_D
  double income_withholding = 0;      // XRETEFAVOR
  double vat_withholding = 0;         // XRETIVA
  double municipal_withholding = 0;   // XRETICA
  double gross = 0;                   // G: the line amounts
  double base_sum = 0;                // B: the line amounts without VAT
  double discount_amount = 0;         // D
  double vat_sum = 0;                 // S
  double net = 0;                     // N
  double consumption = 0;             // consumption tax of the lines
  double total = 0;                   // XTOTAL_FAC
  // The amount the income and municipal withholdings were taken on: the
  // discounted amounts (their bases in mode "3"). A saved withholding
  // divided by it gives back the rate it was taken at.
  double withholding_base = 0;

  double withholdings() const { return income_withholding + vat_withholding + municipal_withholding; }
};

// The line sums of the finish, before discount and VAT.
struct LineSums {
  double subtotal = 0;                    // XTOTAL_PAR: rounded line amounts
  double base_subtotal = 0;               // XTOT_PAR3: bases of the lines with a VAT class
  std::array<double, 4> class_amount{};   // rounded amounts per VAT class
  double freight = 0;                     // XFLETE: amounts of the freight lines
  char freight_class = ' ';               // VAT class of the freight lines
  double consumption = 0;                 // XCONSUMO: CONSUMO x CANTIDAD
};

// True for a freight line's code.
bool is_freight(const std::string& code);

// 0 to 3 for the VAT class letters "A" to "D" in either case, -1 otherwise.
int vat_class_index(char c);

DocumentTotals compute_totals(const std::vector<TotalsLine>& lines, const TotalsParams& p);
LineSums sum_lines(const std::vector<TotalsLine>& lines, const VatRates& rates, int decimals);

// The lines of a work table (BUFFER or a pending line table), in record
// order; the table's position is kept.
std::vector<TotalsLine> read_totals_lines(dbf::WorkArea& lines);
// The lines of the work table BUFFER; none when it is not open.
std::vector<TotalsLine> work_table_lines();

// The rates of the memory variables IVA_A..IVA_D, IVA_AS..IVA_DS.
VatRates vat_rates_from_memvars();
// G_REDONDEO (2 when it is not a number).
int rounding_decimals();
// R(x): `x` rounded half away from zero to G_REDONDEO decimals, the one
// rounding of every amount a commercial document shows and stores.
double round_money(double x);
// The VAT mode in force: XXRECARGO (what the chooser set) when it holds a
// mode, else XRECARGO, else "1".
char vat_mode_from_memvars();

// The parameters of the summary as the memory variables hold them
// (XCONSUMO, when it holds a number, is the consumption tax).
TotalsParams totals_params_from_memvars(bool withhold, bool apply_discount);

// Writes the totals into XTOTAL_FAC, XRECARGO, XRETEFAVOR, XRETIVA, XRETICA,
// XTOT_A..D, XTOT_AS..DS and BASE_A..D. A variable that does not exist yet
// is created as a private of the routine `level` calls below the running one.
void publish_totals(const DocumentTotals& t, char mode, int level = 0);
// Writes the line sums into XTOTAL_PAR, XTOT_PAR3, XFLETE, XIVAFLETE,
// XCONSUMO and the class amounts into XTOT_A..D.
void publish_line_sums(const LineSums& s, int level = 0);

void register_document_totals_functions();

}  // namespace sales
