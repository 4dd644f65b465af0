// ZQINV66: "Cambio de Precios", the sales prices of a range of items
// changed in bulk: one price list (PRECIO_A to PRECIO_D) multiplied by a
// factor (rounded to whole units), for a range of accounting codes; or set
// to the item's average cost or last cost of the current period, for a
// range of item codes. An item whose cost is 0 or less (after a shortage
// the average is -1 or 0) keeps its price and is listed: a cost that is
// no cost must never become a sales price.
//
// The master is held alone and written whole (a copy beside it renamed
// into place): a kill or a full disk leaves every price as it was or every
// price changed, so a second run never changes an item twice.
#pragma once

#include <string>
#include <vector>

namespace inventory {

enum class RepriceMode { Factor, Average, LastCost };

struct RepriceRequest {
  char price_list = 'A';
  RepriceMode mode = RepriceMode::Factor;
  double factor = 0;
  // Factor: accounting codes (CODIGO); the others: item codes (NO_PARTE);
  // as the range dialog leaves them ("\xFE": to the last).
  std::string from, to;
};

struct RepriceRun {
  bool done = false;                 // written (else told why)
  size_t repriced = 0;               // items whose price changed
  std::vector<std::string> skipped;  // codes left for their cost of 0 or less
};

[[nodiscard]] RepriceRun reprice_items(const RepriceRequest& request);

// The range dialog (ZQRANGO) over the item master, in account order
// (`by_account`) or item-code order, titled by `objects`; the bounds as the
// dialog leaves them. False when cancelled.
[[nodiscard]] bool ask_item_range(bool by_account, const std::string& objects, std::string& from, std::string& to);

void ZQINV66();

void register_repricing_functions();

}  // namespace inventory
