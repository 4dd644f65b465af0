/*
 * Turns one financed invoice and its instalment series into voucher-shaped rows, then maps each
 * row onto the named fields of ZQPDTFIN. conversion_rows emits, in order, the "CA" row, one "LT"
 * per instalment in series order, and an "IN" row only when there is interest. conversion_fields
 * is called once per row, with the same invoice and series, and repeats their data on every row.
 */
#include "sales/conversion_rows.h"

#include "xbase/std_strings.h"

namespace sales {

std::vector<ConversionRow> conversion_rows(const FinancedInvoice& invoice, const Series& series) {
  std::vector<ConversionRow> rows;
  // An empty series gives no rows at all, not even the "CA" row, so nothing is converted.
  if (series.empty()) return rows;
  rows.push_back({invoice.receivable_account, "CA", invoice.number, -sum_capital(series), invoice.date, "C"});
  const std::string receivable = xb::alltrim_text(invoice.receivable_account);
  for (const Instalment& t : series) rows.push_back({receivable, "LT", t.name, t.payment, t.due, "C"});
  const Cents interest = sum_interest(series);
  // Two instalments, each a payment of 110 made of 100 capital and 10 interest, give CA -200, LT
  // 110, LT 110 and IN -20, which sum to 0.
  if (interest != 0) rows.push_back({invoice.interest_account, "IN", invoice.number, -interest, invoice.date, " "});
  return rows;
}

std::vector<std::pair<std::string, xb::Value>> conversion_fields(const FinancedInvoice& invoice,
                                                                 const Series& series, const ConversionRow& row) {
  using xb::Value;
  // Every row carries the first instalment's rate; an empty series gives 0.
  const double rate = series.empty() ? 0 : series.front().rate;
  return {{"CODIGO", Value::str(row.account)},
          {"TIPO_COMP", Value::str("NC")},
          {"COMPROBA", Value::str(invoice.voucher)},
          {"FECHA_COM", Value::date(invoice.date)},
          {"TIPO", Value::str(row.kind)},
          {"NUMERO", Value::str(row.number)},
          {"CTA_DIR", Value::str(invoice.customer)},
          {"DETALLE", Value::str("CONVERSION DOCUMENTOS")},
          {"MONTO", accounting::cents_value(row.amount)},
          {"VENCE", Value::date(row.due)},
          {"APLICA", Value::str(row.applies)},
          {"TF", Value::str(invoice.kind)},
          {"DPTO", Value::str("CON")},
          {"TPF", Value::str(invoice.kind)},
          {"NUMFAC", Value::str(invoice.number)},
          {"TASA", Value::num(rate, 6, 2)},
          {"CUOTAS", Value::integer(static_cast<long long>(series.size()))}};
}

}  // namespace sales
