/*
 * Connects the purchase totals to the script side. The lines of BUFFER and the summary's memory
 * variables are read into PurchaseLine values and PurchaseTotalsParams, passed through
 * sum_purchase_lines and compute_purchase_totals, and the result is written back into memory
 * variables. CALCOTRSCMP runs that whole chain on each call, and register_totals_routines makes it
 * and PUTIVA callable by name.
 */
#include "purchases/totals_routines.h"

#include <string>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/routine_args.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace purchases {

namespace {

using xb::Value;

// Indexes 0 to 3 of the per-class totals map to these letters, so t.vat[2] is written to XTOT_C.
constexpr const char* kClassLetters = "ABCD";

// Every published figure is an 18-wide number with 2 decimals.
Value money(double x) { return Value::num(x, 18, 2); }

// A field or variable that is not numeric counts as 0 instead of failing.
double number_of(const Value& v) { return v.is_num() ? v.n() : 0; }

// An existing variable keeps its scope and only takes the new value. A missing one is declared
// private `level` routines below the running one.
void assign(const std::string& name, Value v, int level) {
  if (xb::var_exists(name)) xb::set_var(name, std::move(v));
  else xb::declare_private_at(level, name, std::move(v));
}

}  // namespace

bool is_charge_item(const std::string& code) {
  const std::string location = inventory::item_location(code);
  // An empty location, as for a code not found, does not make a charge item.
  return !location.empty() && location[0] == '+';
}

std::vector<PurchaseLine> read_purchase_lines(dbf::WorkArea& w) {
  std::vector<PurchaseLine> lines;
  const uint32_t here = w.recno();
  for (w.go_top(); !w.eof(); w.skip(1)) {
    if (w.deleted()) continue;
    PurchaseLine l;
    l.code = common::field_text(w, "NO_PARTE");
    l.charge_item = is_charge_item(l.code);
    const std::string cls = common::field_text(w, "IVA");
    // An empty IVA field gives the class ' '.
    l.vat_class = cls.empty() ? ' ' : cls[0];
    l.cost = number_of(common::field_value(w, "COSTO_TOT"));
    l.consumption = number_of(common::field_value(w, "CONSUMO"));
    l.quantity = number_of(common::field_value(w, "CANTIDAD"));
    lines.push_back(l);
  }
  // The scan leaves the table at end of file, so the caller's record is restored.
  w.go_to(here);
  return lines;
}

sales::ConceptCards purchase_concept_cards() {
  return sales::company_concept_cards({"RET_ENT", "RET_IVAC", "RET_ICAC", "ZQTPRCMP"});
}

SavedPurchase saved_purchase_of_header() {
  SavedPurchase s;
  dbf::WorkArea* h = dbf::workareas().area_with_alias("CABEZA");
  if (!h || h->eof()) return s;
  const auto field = [&](const char* name) { return number_of(common::field_value(*h, name)); };
  s.withholdings.income = field("RET_ENT");
  s.withholdings.vat = field("RETEIVA");
  s.withholdings.municipal = field("RETEICA");
  // The header keeps VAT per class, and the four class totals are summed into one figure here.
  for (const char* f : {"TOT_A", "TOT_B", "TOT_C", "TOT_D"}) s.withholdings.vat_total += field(f);
  s.charges = field("TOTCARGO");
  s.charges_withholding = field("RET_CAR");
  return s;
}

PurchaseTotalsParams purchase_params_from_memvars() {
  PurchaseTotalsParams p;
  p.mode = sales::vat_mode_from_memvars();
  p.charges = xb::var_number("XTOTCARGO");
  p.rates.income = xb::var_number("XPOR_ENT");
  p.rates.vat = xb::var_number("XPOR_IVA");
  p.rates.municipal = xb::var_number("XPOR_ICA");
  p.charges_rate = xb::var_number("XPOR_CAR");
  p.charges_withholding = xb::var_number("XRET_CAR");
  p.decimals = sales::rounding_decimals();
  p.vat_rates = sales::vat_rates_from_memvars();
  return p;
}

void publish_purchase_totals(const PurchaseTotals& t, int level) {
  for (int c = 0; c < 4; ++c) {
    const std::string letter(1, kClassLetters[c]);
    assign("XTOT_" + letter, money(t.vat[c]), level);
    assign("XTOT_" + letter + "S", money(t.surcharge[c]), level);
    assign("BASE_" + letter, money(t.base[c]), level);
  }
  assign("XTOTAL_CMP", money(t.total), level);
  assign("XTOTAL_PAR", money(t.goods_with_charges), level);
  assign("XCONSUMO", money(t.consumption), level);
  assign("XRET_ENT", money(t.income_withholding), level);
  assign("XRETEIVA", money(t.vat_withholding), level);
  assign("XRETICA", money(t.ica_withholding), level);
  assign("XRET_CAR", money(t.charges_withholding), level);
}

namespace {

Value PUTIVA(xb::Args& a) {
  // The rate is returned as a 6-wide number with 2 decimals.
  return Value::num(vat_rate_of_class(common::text_arg(a, 0), sales::vat_rates_from_memvars()), 6, 2);
}

Value CALCOTRSCMP(xb::Args&) {
  std::vector<PurchaseLine> lines;
  // With no BUFFER area open, the totals are computed over no lines and every variable is still
  // published.
  if (const int n = dbf::workareas().find_alias("BUFFER")) lines = read_purchase_lines(*dbf::workareas().area(n));
  const PurchaseTotals t = compute_purchase_totals(sum_purchase_lines(lines, sales::rounding_decimals()), purchase_params_from_memvars());
  publish_purchase_totals(t, 1);
  // The order is withholdings, then goods with charges, then total, and the caller's three
  // displays read it in that order.
  return Value::array(std::vector<Value>{money(t.withholdings()), money(t.goods_with_charges), money(t.total)});
}

}  // namespace

void register_totals_routines() {
  xb::register_functions({{"PUTIVA", PUTIVA}, {"CALCOTRSCMP", CALCOTRSCMP}});
}

}  // namespace purchases
