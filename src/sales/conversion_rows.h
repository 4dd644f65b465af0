// The conversion rows of an instalment sale: voucher-shaped rows (the
// journal line plus the invoice, the rate and the number of instalments)
// that replace the invoice's receivable by one receivable per instalment
// and take the plan's interest to the interest income account.
//
// Rows of one invoice: "CA" takes the sum of the capitals off the invoice's
// receivable, one "LT" per instalment charges its payment, and "IN" (only
// when there is interest) credits the sum of the interests. Since every
// payment is its interest plus its capital, the rows of an invoice sum to
// exactly 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sales/instalments.h"
#include "xbase/value.h"

namespace sales {

// What the rows say of the invoice they convert.
struct FinancedInvoice {
  std::string kind;                // "FL", "FC"
  std::string number;              // invoice number
  int32_t date = 0;                // invoice date (day number)
  std::string customer;            // directory key
  std::string receivable_account;  // the invoice's receivable
  std::string interest_account;    // the company's interest income
  std::string voucher;             // "D" + 7: the conversion's voucher number
};

struct ConversionRow {
  std::string account;  // CODIGO
  std::string kind;     // TIPO: "CA", "LT" or "IN"
  std::string number;   // NUMERO: the invoice, or the instalment's name
  Cents amount = 0;     // MONTO, signed
  int32_t due = 0;      // VENCE
  std::string applies;  // APLICA: "C" for receivables, blank for interest
};

std::vector<ConversionRow> conversion_rows(const FinancedInvoice& invoice, const Series& series);

// The fields of a row as the table ZQPDTFIN stores them, by name.
std::vector<std::pair<std::string, xb::Value>> conversion_fields(const FinancedInvoice& invoice,
                                                                 const Series& series, const ConversionRow& row);

}  // namespace sales
