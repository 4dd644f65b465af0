// The totals of a purchase document: the goods and their VAT bases, the
// other charges spread over them, VAT by class, the four withholdings and
// the amount owed to the supplier. `sum_purchase_lines`,
// `compute_purchase_totals` and `spread_in_proportion` are pure: the summary
// dialog, the save and the tests get the same figures to the cent.
//
// Rules:
// - Goods are the lines whose item is not a charge item (an item whose
//   UBIC_FIS begins "+"): a charge item's line stands for other charges, so
//   its cost is neither goods nor a VAT base and takes no share of them.
// - The other charges raise the VAT bases and the goods' line costs in
//   proportion to their amounts, in cents; the rounding rest goes to the
//   largest amount so the shares add up to the charges exactly.
// - One rounding, R(x) = x half away from zero at G_REDONDEO decimals, for
//   every figure: the VAT per class (CALCTOT, shared with the sales
//   documents), the withholdings, the total. There is no document discount
//   in purchases.
// - The income and municipal withholdings are taken on the goods with the
//   other charges (the goods total the summary shows); the VAT withholding
//   on the VAT. The charges' own withholding (RET_CAR) is typed or taken at
//   its rate on the charges.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sales/document_totals.h"
#include "sales/withholding_rates.h"

namespace purchases {

// One line of the work table as the totals see it.
struct PurchaseLine {
  std::string code;        // NO_PARTE
  bool charge_item = false;  // the item's UBIC_FIS begins "+"
  char vat_class = ' ';    // IVA: "A" to "D" in either case; blank: no VAT
  double cost = 0;         // COSTO_TOT: quantity x unit cost
  double consumption = 0;  // CONSUMO: consumption tax per unit
  double quantity = 0;     // CANTIDAD
};

// The sums the summary starts from.
struct PurchaseLineSums {
  double goods = 0;                 // cost of the goods lines
  std::array<double, 4> base{};     // cost of the goods lines per VAT class
  double consumption = 0;           // consumption tax, each line's rounded to G_REDONDEO
};

struct PurchaseTotalsParams {
  char mode = '1';             // "0" no VAT, "1" VAT added, "2" VAT, surcharges and consumption tax; any other counts as "1"
  double charges = 0;          // TOTCARGO: other charges
  sales::WithholdingRates rates;  // %: income (RET_ENT), VAT (RETEIVA), municipal (RETEICA)
  double charges_rate = 0;     // % on the other charges; 0: the typed amount below stands
  double charges_withholding = 0;  // RET_CAR as typed
  int decimals = 2;            // G_REDONDEO
  sales::VatRates vat_rates;
};

struct PurchaseTotals {
  double goods = 0;                    // the goods rounded to G_REDONDEO
  double goods_with_charges = 0;       // goods + other charges
  std::array<double, 4> base{};        // IBASE_A..D, with their share of the charges
  std::array<double, 4> vat{};         // TOT_A..D
  std::array<double, 4> surcharge{};   // mode "2": the surcharges per class
  double consumption = 0;              // CONSUMO (mode "2" only, else 0)
  double income_withholding = 0;       // RET_ENT
  double vat_withholding = 0;          // RETEIVA
  double ica_withholding = 0;          // RETEICA
  double charges_withholding = 0;      // RET_CAR
  double total = 0;                    // TOTAL_CMP

  double vat_sum() const { return vat[0] + vat[1] + vat[2] + vat[3]; }
  double withholdings() const {
    return income_withholding + vat_withholding + ica_withholding + charges_withholding;
  }
  // What the supplier is owed: the total less the four withholdings.
  double owed() const;
};

// VAT rate of a class letter ("A".."D", either case): IVA_ + letter; 0 for
// an empty or unknown class.
double vat_rate_of_class(const std::string& letter, const sales::VatRates& rates);

// The sums of the lines; each line's consumption tax rounded to `decimals`
// (G_REDONDEO).
PurchaseLineSums sum_purchase_lines(const std::vector<PurchaseLine>& lines, int decimals);

// The rates a purchase is finished with. A saved document's are those it
// was taken at, so registering it again unchanged stores the same amounts:
// the rate that gives back its saved withholding (RET_ENT and RETEICA over
// `base`, the goods with the charges, RETEIVA over `vat_total`) at
// `decimals` (sales::saved_rate: the concept card's when it does, else the
// quotient with the fewest decimals that does; 3.5 % comes back as 3.5,
// not 4 nor 3.485); a withholding saved as 0 stays 0. A new document's are
// the concept cards' when `base` (its goods) reaches their thresholds.
sales::WithholdingRates purchase_withholding_rates(double base, double vat_total, int decimals,
                                                   const std::optional<sales::SavedWithholdings>& saved,
                                                   const sales::ConceptCards& cards);

PurchaseTotals compute_purchase_totals(const PurchaseLineSums& sums, const PurchaseTotalsParams& p);

// The figures the purchase form shows under its lines, before the summary
// adds other charges and withholdings: `amount` the lines' costs, each
// rounded to `decimals` (G_REDONDEO); `vat` the VAT of the goods by class in
// VAT mode `mode`, as the summary takes it (none in mode "0"; "3" or another
// counts as "1"); `total` the amount plus that VAT and, in mode "2", the
// surcharges and the consumption tax.
struct PurchaseFormTotals {
  double amount = 0;
  double vat = 0;
  double total = 0;
};
PurchaseFormTotals purchase_form_totals(const std::vector<PurchaseLine>& lines, char mode,
                                        const sales::VatRates& rates, int decimals);

// `extra` spread over `amounts` in proportion to them, in cents: each share
// is amount x extra / `over` (the whole the extra is spread over: all the
// goods, of which `amounts` may be a part) rounded to cents, and the
// rounding rest of what the amounts take together goes to the largest
// amount (the first of equals). No shares when `over` is 0.
std::vector<double> spread_in_proportion(const std::vector<double>& amounts, double over, double extra);

// The goods lines' costs after the other charges were spread over them
// (charge items keep theirs); unchanged when the charges are 0 or the
// goods are not positive.
std::vector<double> costs_with_charges(const std::vector<PurchaseLine>& lines, double charges);

// The other way round, for a saved purchase that is reopened: the charges
// its goods lines' costs carry (`lines` as saved) taken back out in the
// same proportion, so the goods add up to what they were and a new save
// spreads the charges once. Unchanged when the charges are 0 or the goods
// with them are not positive.
std::vector<double> costs_without_charges(const std::vector<PurchaseLine>& lines, double charges);

}  // namespace purchases
