// The three withholding rates a sales document's summary starts from.
//
// A changed document keeps the rates it was saved with, so registering it
// again unchanged stores the same withholdings: each rate is the one that
// gives its saved withholding back over the amount it was taken on (the
// discounted line amounts, their bases when VAT is included): the concept
// card's rate when it does, else the quotient with the fewest decimals that
// does (a 3.5 % withholding on a discounted document comes back as 3.5 %,
// not as the amount over the undiscounted subtotal, nor as 3.485). A
// withholding saved as 0 (the box cleared, a rate typed as 0) stays 0. A
// new document takes each rate from its withholding concept card: the
// card's POR_RET when the subtotal reaches its VALOR, else 0.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sales/document_totals.h"

namespace sales {

struct WithholdingRates {
  double income = 0;     // NPORRETFTE, %
  double vat = 0;        // NPORRETIVA, %
  double municipal = 0;  // NPORRETICA, %
};

// The withholdings a document was saved with: its header's RETEFAVOR,
// RETEIVA, RETEICA and the sum of TOT_A..TOT_D.
struct SavedWithholdings {
  double income = 0;
  double vat = 0;
  double municipal = 0;
  double vat_total = 0;
};

// A withholding concept card: VALOR (the subtotal from which it applies)
// and POR_RET (its rate %).
struct ConceptCard {
  double threshold = 0;
  double rate = 0;
};

// The concept cards the company settings name (RET_VEN, RET_IVA, RET_ICA);
// nullopt for a concept not set or whose card is missing.
struct ConceptCards {
  std::optional<ConceptCard> income, vat, municipal;
};

// The rate `withheld` was taken at over `base`: `card` when
// `withholding_at(card)` gives `withheld` back to the cent, else
// withheld / base x 100 to the fewest decimals (0 to 3, the rates' own)
// whose withholding_at gives it back, else that quotient to 3 decimals.
// 0 when nothing was withheld or the base is 0.
double saved_rate(double withheld, double base, std::optional<double> card,
                  const std::function<double(double)>& withholding_at);

// The rates a saved document was taken at, over the lines now in the work
// table with its saved mode and discount (saved_rate; the cards' rates are
// the first tried).
WithholdingRates rates_from_saved(const SavedWithholdings& saved, const std::vector<TotalsLine>& lines,
                                  const TotalsParams& p, const ConceptCards& cards = {});

// The card's rate for a subtotal: POR_RET from VALOR on, else 0.
double rate_from_card(const std::optional<ConceptCard>& card, double subtotal);

// Each 0 rate replaced by its card's rate for the subtotal (XTOTAL_PAR).
WithholdingRates fill_from_cards(WithholdingRates r, const ConceptCards& cards, double subtotal);

// The settings' fields that name the concepts: the sales' RET_VEN, RET_IVA,
// RET_ICA; the purchases' RET_ENT, RET_IVAC, RET_ICAC. `routine` is the
// one told when a table cannot be read.
struct ConceptFields {
  const char* income = "RET_VEN";
  const char* vat = "RET_IVA";
  const char* municipal = "RET_ICA";
  const char* routine = "ZQTPRFAC";
};

// The cards of the company: the settings ZQWOR10 and the chart ZQMAE, read
// through without disturbing the open tables.
ConceptCards company_concept_cards(const ConceptFields& fields = {});

// The saved withholdings of the pending header under CABEZA (its current
// record), read by field name.
SavedWithholdings saved_withholdings_of_header();

// The rates for the document in the dialog: from the pending header when it
// is being changed (MODIFICA), else from the cards; the lines are those of
// the work table and the mode, discount and subtotal those of the memory
// variables (XRECARGO, XDESCUENTO, XTOTAL_PAR).
WithholdingRates document_withholding_rates();

// Writes the rates into NPORRETFTE, NPORRETIVA and NPORRETICA.
void publish_withholding_rates(const WithholdingRates& r);

}  // namespace sales
