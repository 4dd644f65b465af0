// Salespeople's commissions on the sales invoices the commercial posting
// takes: a rate per line by the band of its unit price among the item's
// four prices (the salesperson's commission table, COMI_0 .. COMI_6), plus a
// global percentage of the invoice's net sales (CGLOB of the salesperson's
// record in ZQDAAGVE).
//
// The state of the last salesperson loaded is kept from one invoice to the
// next of a run, so consecutive invoices of one salesperson load the card
// once. An invoice whose salesperson is missing or incomplete earns
// nothing and touches no record; a salesperson without a commission table
// earns the global commission only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "accounting/cents.h"
#include "cards/commission_table.h"

namespace posting {

// The prices an item's bands are cut at: PRECIO_A .. PRECIO_D.
using ItemPrices = std::array<double, 4>;

// CALCULO_COMISION: the commission of one sales line of `price` (its
// total) and `quantity`, for an item with `prices` (none: an item the
// master lacks, which takes COMI_6). The unit price |price / quantity| (a
// quantity of 0 counts as 1) earns COMI_0 from A + 0.01 up, COMI_1 from A,
// COMI_2 from B, COMI_3 from C, COMI_4 from D and COMI_5 below D. Negative
// for a negative price.
double CALCULO_COMISION(double price, double quantity, const std::optional<ItemPrices>& prices,
                        const cards::CommissionRates& rates);

// What a salesperson's card and record give.
struct SalespersonCard {
  std::string code;         // DP_VENTA
  uint32_t record = 0;      // APU_DAA: the record in ZQDAAGVE
  double global_rate = 0;   // CGLOB / 100
  bool line_commissions = false;  // the commission table file exists
  cards::CommissionRates rates{};
  std::string account;      // CCC, trimmed: credited with the commission
};

// Finds the card "V" + trimmed account + code and reads its record and
// commission table; nullopt when the card or its record is missing.
using SalespersonLoader =
    std::function<std::optional<SalespersonCard>(const std::string& account, const std::string& code)>;

// The run's commission state (GET_COMISION).
class CommissionState {
 public:
  explicit CommissionState(SalespersonLoader loader) : load_(std::move(loader)) {}

  // At the start of a sales invoice with the header's salesperson account
  // and code (no header: nothing is earned). True when the invoice earns
  // commission; the card is loaded unless it is the last one loaded.
  bool begin_invoice(bool has_header, const std::string& account, const std::string& code);

  bool earns() const { return earns_; }
  // The card of the invoice that earns.
  const SalespersonCard& card() const { return card_; }

 private:
  SalespersonLoader load_;
  SalespersonCard card_;
  bool loaded_ = false;
  bool earns_ = false;
};

// The salesperson record's accumulators as an invoice moves them.
struct SalespersonTotals {
  accounting::Cents year_sales = 0, year_commission = 0;      // ACUVTAS, ACUCOM
  accounting::Cents period_sales = 0, period_commission = 0;  // PERVTAS, PERCOM
  bool operator==(const SalespersonTotals&) const = default;
};

}  // namespace posting
