// CALCTOT: the total of a purchase document from its class totals, every
// figure rounded to G_REDONDEO decimals (the one rounding of
// document_totals.h). The document discount comes off every class except
// the freight (lines whose code contains "FLETES"), then VAT, surcharges
// and the consumption tax are added by the VAT mode.
#pragma once

#include <array>

#include "sales/document_totals.h"

namespace sales {

struct PurchaseTotalInput {
  char mode = '1';
  double discount = 0;             // XDESCUENTO %
  double subtotal = 0;             // XTOTAL_PAR
  double base_subtotal = 0;        // XTOT_PAR3
  double freight = 0;              // XFLETE
  char freight_class = ' ';        // XIVAFLETE
  std::array<double, 4> class_total{};  // XTOT_A..XTOT_D: amounts per class
  double consumption = 0;          // XCONSUMO
  VatRates rates;
  int decimals = 2;                // G_REDONDEO
};

struct PurchaseTotal {
  double discount_amount = 0;
  std::array<double, 4> class_total{};  // after the discount
  std::array<double, 4> base{};         // BASE_A..D (kept as they were in mode "3")
  std::array<double, 4> vat{};          // XTOT_A..D
  std::array<double, 4> surcharge{};    // XTOT_AS..DS
  double total = 0;
};

PurchaseTotal purchase_total(const PurchaseTotalInput& in);

// The input as the memory variables hold it after the lines were summed.
PurchaseTotalInput purchase_total_input_from_memvars();

void register_purchase_total_functions();

}  // namespace sales
