// The purchase totals by name, over the work table BUFFER and the memory
// variables of the purchase summary:
// - PUTIVA(letter): the VAT rate of a class letter (IVA_ + letter), 0 for
//   an empty class.
// - CALCOTRSCMP(): the summary's figures. It reads the VAT mode (XXRECARGO,
//   else XRECARGO; a mode other than "0" to "2" counts as "1"), the other
//   charges XTOTCARGO, the withholding rates XPOR_ENT, XPOR_IVA, XPOR_ICA and
//   XPOR_CAR (%) and the typed charges' withholding XRET_CAR; it writes
//   XTOTAL_CMP, XTOT_A..D, XTOT_AS..DS, BASE_A..D, XCONSUMO, XRET_ENT,
//   XRETEIVA, XRETICA, XRET_CAR and XTOTAL_PAR (the goods with the charges),
//   and returns {withholdings, goods with charges, total} for its three
//   displays.
#pragma once

#include <vector>

#include "purchases/purchase_totals.h"

namespace dbf {
class WorkArea;
}

namespace purchases {

// True when the item's physical location begins "+" (the item master must
// be open as DFAINV or SoloNuPart).
bool is_charge_item(const std::string& code);

// The lines of a work table in record order (deleted lines left out); the
// table's position is kept.
std::vector<PurchaseLine> read_purchase_lines(dbf::WorkArea& lines);

// The purchases' withholding concept cards: the settings' RET_ENT,
// RET_IVAC, RET_ICAC.
sales::ConceptCards purchase_concept_cards();

// What a saved purchase's header (the current record of CABEZA) holds for
// its finish, read by field name: the withholdings RET_ENT, RETEIVA,
// RETEICA with the VAT total TOT_A..TOT_D, the other charges TOTCARGO and
// their withholding RET_CAR. Zeros when CABEZA is not open or at its end.
struct SavedPurchase {
  sales::SavedWithholdings withholdings;
  double charges = 0;
  double charges_withholding = 0;
};
SavedPurchase saved_purchase_of_header();

// The summary's parameters as the memory variables hold them.
PurchaseTotalsParams purchase_params_from_memvars();

// Writes the totals into the summary's variables (see above); a variable
// that does not exist yet is created as a private of the routine `level`
// calls below the running one.
void publish_purchase_totals(const PurchaseTotals& t, int level = 0);

void register_totals_routines();

}  // namespace purchases
