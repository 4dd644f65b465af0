/*
 * Computes a counter ticket's totals by filling sales::TotalsParams with the VAT mode, the
 * document discount, no withholding, and the rounding decimals and VAT rates from the memory
 * variables, then handing it to sales::compute_totals. ticket_vat_mode picks the mode, and CALCTPV
 * runs both over the work table's lines and XDESCUENTO.
 */
#include "pos/pos_total.h"

#include <string>

#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/value.h"

namespace pos {

using xb::Value;

sales::DocumentTotals ticket_totals(const std::vector<sales::TotalsLine>& lines, char mode, double discount) {
  sales::TotalsParams p;
  p.mode = mode;
  p.discount = discount;
  p.withhold = false;
  p.decimals = sales::rounding_decimals();
  p.rates = sales::vat_rates_from_memvars();
  return sales::compute_totals(lines, p);
}

char ticket_vat_mode() {
  for (const char* name : {"XRECARGOPV", "LPARMTPIVP"}) {
    const Value v = xb::get_var(name);
    // A numeric 2 becomes "2" and a text " 3" gives '3'. A blank value, or a first character
    // outside 0 to 3, falls through to the next variable.
    std::string m = v.is_num() ? std::to_string(static_cast<int>(v.n())) : v.is_str() ? v.s() : std::string();
    const size_t at = m.find_first_not_of(' ');
    if (at != std::string::npos && m[at] >= '0' && m[at] <= '3') return m[at];
  }
  return '1';
}

namespace {

Value CALCTPV(xb::Args&) {
  const char mode = ticket_vat_mode();
  const sales::DocumentTotals t = ticket_totals(sales::work_table_lines(), mode, xb::var_number("XDESCUENTO"));
  // The routine's caller keeps what it did not declare.
  sales::publish_totals(t, mode, 1);
  return Value::num(t.total, -1, 2);
}

}  // namespace

void register_pos_total_functions() { xb::register_functions({{"CALCTPV", CALCTPV}}); }

}  // namespace pos
