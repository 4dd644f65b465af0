/*
 * Two script-callable checks of a movement line, registered under their own names. SEEKCDBRR turns
 * a typed barcode into an item code through the master's barcode order, borrowing the DFAINV area.
 * CONVCOS rewrites MCOSTO_TOT from typed text or a formula and checks its range. It reads the
 * voucher variables XTIPO, MCANTIDAD and XCOSTO.
 */
#include "inventory/line_checks.h"

#include <cmath>
#include <algorithm>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "inventory/borrowed_area.h"
#include "inventory/item_tables.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_numbers.h"
#include "xbase/std_strings.h"

namespace inventory {

using xb::Value;

namespace {

}  // namespace

std::string SEEKCDBRR(const std::string& text) {
  const std::string barcode = xb::upper_text(xb::alltrim_text(text));
  // Blank input is returned exactly as typed.
  if (barcode.empty()) return text;
  BorrowedArea items("DFAINV", item_master_path(), open_item_master);
  if (!items) return text;
  dbf::WorkArea& w = items.area();
  const int order = w.order_number("zqdfibx1");
  const int field = w.field_index("CODBRR");
  // When the master has no barcode order or no CODBRR field, the text passes through unchanged.
  if (order == 0 || field < 0) return text;
  std::string key = barcode;
  // The key is padded to the field's width but never cut, so a key longer than the field is sought
  // as typed.
  key.resize(std::max<size_t>(key.size(), w.fields()[static_cast<size_t>(field)].width), ' ');
  w.set_order(order);
  if (!w.seek(Value::str(key), false)) return text;
  return xb::rtrim_text(common::field_text(w, "NO_PARTE"));
}

bool CONVCOS(const std::optional<std::string>& typed) {
  const std::string kind = xb::upper_text(var_text("XTIPO"));
  const double quantity = xb::var_number("MCANTIDAD");
  // Only entries ("EN") and adjustments of quantity 0 are costed; every other kind is accepted
  // untouched.
  if (kind != "EN" && !(kind == "AJ" && quantity == 0)) return true;
  const Value current = xb::get_var("MCOSTO_TOT");
  std::optional<std::string> text = typed;
  // With no argument, a text MCOSTO_TOT is read again as typed; a numeric one is kept as its
  // number.
  if (!text && current.is_str()) text = current.s();
  double cost = current.is_num() ? current.n() : 0;
  if (text) {
    const std::string t = xb::alltrim_text(*text);
    const bool formula = !t.empty() && (t[0] == 'X' || t[0] == 'x' || t[0] == '*');
    std::string digits = t;  // as the cost's picture shows it: thousands with commas
    // "1,250.50" becomes "1250.50" and reads as 1250.5.
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    const Value v = xb::val_text(digits);
    // With XCOSTO 12.5 and MCANTIDAD 4, "X" gives 50. A text that is not a number gives 0.
    cost = formula ? xb::var_number("XCOSTO") * quantity : v.is_num() ? v.n() : 0;
  }
  cost = xb::round_decimal(cost, 2);
  common::assign_or_publish("MCOSTO_TOT", Value::num(cost, -1, 2));
  // The rounded cost is stored before the range check, so a cost that fails the check has already
  // been written.
  return std::isfinite(cost) && std::fabs(cost) <= kMaxLineCost;
}

void register_line_check_functions() {
  xb::register_functions({
      {"SEEKCDBRR", [](xb::Args& a) {
         const Value t = xb::arg(a, 0);
         return t.is_str() ? Value::str(SEEKCDBRR(t.s())) : t;
       }},
      {"CONVCOS", [](xb::Args& a) {
         const Value t = xb::arg(a, 0);
         return Value::logical(CONVCOS(t.is_str() ? std::optional<std::string>(t.s()) : std::nullopt));
       }},
  });
}

}  // namespace inventory
