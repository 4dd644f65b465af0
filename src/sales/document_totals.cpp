#include "sales/document_totals.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/value.h"

namespace sales {

using xb::Value;

namespace {

constexpr const char* kClassLetters = "ABCD";

// Rounding of one term to the company's decimals.
struct Rounder {
  int dec;
  double operator()(double x) const { return xb::round_decimal(x, dec); }
  // A sum of rounded terms, cleared of the binary noise of adding doubles:
  // the amounts carry at most two decimals, the terms at most `dec`.
  double settle(double sum) const { return xb::round_decimal(sum, std::max(dec, 2)); }
};

double number_of(const Value& v) { return v.is_num() ? v.n() : 0; }

}  // namespace

bool is_freight(const std::string& code) { return code.find("FLETES") != std::string::npos; }

int vat_class_index(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return (u >= 'A' && u <= 'D') ? u - 'A' : -1;
}

namespace {

// `amounts` rounded each, the rounding rest of them together (`whole`, the
// rounded sum) put on the largest (the first of equals): rounded parts
// that add up to the rounded whole.
std::array<double, 4> parts_of(const std::array<double, 4>& amounts, double whole, const Rounder& R) {
  std::array<double, 4> parts{};
  double sum = 0;
  int largest = 0;
  for (int c = 0; c < 4; ++c) {
    parts[c] = R(amounts[c]);
    sum += parts[c];
    if (std::fabs(parts[c]) > std::fabs(parts[largest])) largest = c;
  }
  parts[largest] = R.settle(parts[largest] + whole - sum);
  return parts;
}

}  // namespace

DocumentTotals compute_totals(const std::vector<TotalsLine>& lines, const TotalsParams& p) {
  const Rounder R{p.decimals};
  const char mode = p.mode;
  const bool included = mode == '3';
  const double d = p.apply_discount ? p.discount : 0;
  const double income = p.withhold ? p.income_rate : 0;
  const double vat_withheld = p.withhold ? p.vat_rate : 0;
  const double municipal = p.withhold ? p.municipal_rate : 0;

  DocumentTotals t;
  // Per class: the discounted amounts, not rounded (the document discount
  // is not rounded line by line), and in mode "3" the lines' bases.
  std::array<double, 4> discounted{}, line_bases{};
  double paid = 0;  // the discounted amounts of every line
  for (const TotalsLine& l : lines) {
    // A line without class (free text) counts as class A.
    const int c = std::max(vat_class_index(l.vat_class), 0);
    const double r = p.rates.vat[c];
    const double rs = p.rates.surcharge[c];
    // A line counts as the subtotal shows it, at the company's decimals
    // (lines are entered so; one stored otherwise is taken so).
    const double a = R(l.amount);
    t.gross += a;
    t.base_sum += R(a / (1 + r / 100));
    const double x = is_freight(l.code) ? a : a * (1 - d / 100);
    const double x3 = R(x / (1 + r / 100));
    const double taxed = included ? x3 : x;

    t.income_withholding += R(taxed * income / 100);
    t.municipal_withholding += R(taxed * municipal / 100);
    t.withholding_base += taxed;
    // VAT added: each line's rounded; an invoice without VAT carries no
    // VAT and no surcharge in any class.
    if (mode != '0' && !included) t.vat[c] += R(x * r / 100);
    if (mode != '0') t.surcharge[c] += R(taxed * rs / 100);
    discounted[c] += x;
    line_bases[c] += x3;
    paid += x;
    t.consumption += R(l.consumption * l.quantity);
  }

  for (int c = 0; c < 4; ++c) t.surcharge[c] = R.settle(t.surcharge[c]);
  t.gross = R.settle(t.gross);
  t.base_sum = R.settle(t.base_sum);
  t.withholding_base = R.settle(t.withholding_base);
  t.income_withholding = R.settle(t.income_withholding);
  t.municipal_withholding = R.settle(t.municipal_withholding);
  t.consumption = p.consumption ? *p.consumption : R.settle(t.consumption);

  if (included) {
    // The prices hold their VAT: what the customer pays is R(lines less
    // the discount), split by class into rounded parts that add up to it.
    // A class's base is the sum of its lines' bases and its VAT the rest of
    // its part, so base and VAT of a class add up to what is paid for it;
    // an exempt class's base is its part.
    const std::array<double, 4> part = parts_of(discounted, R(paid), R);
    for (int c = 0; c < 4; ++c) {
      t.base[c] = p.rates.vat[c] == 0 ? part[c] : R.settle(line_bases[c]);
      t.vat[c] = R.settle(part[c] - t.base[c]);
      t.net += t.base[c];
      t.vat_sum += t.vat[c];
    }
    t.net = R.settle(t.net);
    t.vat_sum = R.settle(t.vat_sum);
    // The discount in bases: the lines' bases less the net value.
    t.discount_amount = R.settle(t.base_sum - t.net);
  } else {
    for (int c = 0; c < 4; ++c) {
      t.vat[c] = R.settle(t.vat[c]);
      t.vat_sum += t.vat[c];
    }
    t.vat_sum = R.settle(t.vat_sum);
    // The discount of a line is not rounded on its own: two lines of
    // 100.50 make a discount of 201, not 202.
    t.net = R(paid);
    // The discount shown is what the net value leaves of the lines, so the
    // summary's subtotal less its discount is its net value.
    t.discount_amount = R.settle(t.gross - t.net);
    // Each class's base rounded once, the rest on the largest: the bases
    // add up to the net value.
    t.base = parts_of(discounted, t.net, R);
  }
  t.vat_withholding = mode == '0' ? 0 : R(t.vat_sum * vat_withheld / 100);
  t.total = R.settle(t.net + t.vat_sum + (mode == '2' ? t.consumption : 0));
  return t;
}

LineSums sum_lines(const std::vector<TotalsLine>& lines, const VatRates& rates, int decimals) {
  const Rounder R{decimals};
  LineSums s;
  for (const TotalsLine& l : lines) {
    const double amount = R(l.amount);
    if (is_freight(l.code)) {
      s.freight += amount;
      s.freight_class = l.vat_class;
    }
    const int c = vat_class_index(l.vat_class);
    if (c >= 0) {
      s.class_amount[c] += amount;
      s.base_subtotal += R(l.amount / (1 + rates.vat[c] / 100));
    }
    s.subtotal += amount;
    s.consumption += R(l.consumption * l.quantity);
  }
  for (double& a : s.class_amount) a = R.settle(a);
  s.subtotal = R.settle(s.subtotal);
  s.base_subtotal = R.settle(s.base_subtotal);
  s.freight = R.settle(s.freight);
  s.consumption = R.settle(s.consumption);
  return s;
}

std::vector<TotalsLine> read_totals_lines(dbf::WorkArea& w) {
  std::vector<TotalsLine> lines;
  const uint32_t here = w.recno();
  const bool was_eof = w.eof();
  for (w.go_top(); !w.eof(); w.skip(1)) {
    // A deleted line is no part of the document, whatever SET DELETED says.
    if (w.deleted()) continue;
    TotalsLine l;
    l.code = common::field_text(w, "NO_PARTE");
    const std::string cls = common::field_text(w, "IVA");
    l.vat_class = cls.empty() ? ' ' : cls[0];
    l.amount = number_of(common::field_value(w, "PRECI_TOT"));
    l.consumption = number_of(common::field_value(w, "CONSUMO"));
    l.quantity = number_of(common::field_value(w, "CANTIDAD"));
    lines.push_back(std::move(l));
  }
  if (was_eof) w.go_to(w.record_count() + 1);
  else w.go_to(here);
  return lines;
}

std::vector<TotalsLine> work_table_lines() {
  dbf::WorkAreas& W = dbf::workareas();
  const int n = W.find_alias("BUFFER");
  if (n == 0) return {};
  return read_totals_lines(*W.area(n));
}

VatRates vat_rates_from_memvars() {
  VatRates r;
  for (int c = 0; c < 4; ++c) {
    const std::string letter(1, kClassLetters[c]);
    r.vat[c] = xb::var_number("IVA_" + letter);
    r.surcharge[c] = xb::var_number("IVA_" + letter + "S");
  }
  return r;
}

int rounding_decimals() {
  const Value v = xb::get_var("G_REDONDEO");
  return v.is_num() ? static_cast<int>(v.n()) : 2;
}

double round_money(double x) { return xb::round_decimal(x, rounding_decimals()); }

char vat_mode_from_memvars() {
  for (const char* name : {"XXRECARGO", "XRECARGO"}) {
    const std::string m = xb::var_text(name);
    const size_t at = m.find_first_not_of(' ');
    if (at != std::string::npos && m[at] >= '0' && m[at] <= '3') return m[at];
  }
  return '1';
}

TotalsParams totals_params_from_memvars(bool withhold, bool apply_discount) {
  TotalsParams p;
  p.mode = vat_mode_from_memvars();
  p.discount = xb::var_number("XDESCUENTO");
  p.income_rate = xb::var_number("NPORRETFTE");
  p.vat_rate = xb::var_number("NPORRETIVA");
  p.municipal_rate = xb::var_number("NPORRETICA");
  p.withhold = withhold;
  p.apply_discount = apply_discount;
  p.decimals = rounding_decimals();
  p.rates = vat_rates_from_memvars();
  if (const Value c = xb::get_var("XCONSUMO"); c.is_num()) p.consumption = c.n();
  return p;
}

namespace {

Value money(double x) { return Value::num(x, -1, 2); }

// Assigns a document variable; one that does not exist yet becomes a private
// of the routine `level` calls below the running one, so a routine called by
// name leaves its results to its caller.
void assign(const std::string& name, Value v, int level) {
  if (xb::var_exists(name)) xb::set_var(name, std::move(v));
  else xb::declare_private_at(level, name, std::move(v));
}

}  // namespace

void publish_totals(const DocumentTotals& t, char mode, int level) {
  for (int c = 0; c < 4; ++c) {
    const std::string letter(1, kClassLetters[c]);
    assign("XTOT_" + letter, money(t.vat[c]), level);
    assign("XTOT_" + letter + "S", money(t.surcharge[c]), level);
    assign("BASE_" + letter, money(t.base[c]), level);
  }
  assign("XTOTAL_FAC", money(t.total), level);
  assign("XRECARGO", Value::str(std::string(1, mode)), level);
  assign("XRETEFAVOR", money(t.income_withholding), level);
  assign("XRETIVA", money(t.vat_withholding), level);
  assign("XRETICA", money(t.municipal_withholding), level);
}

void publish_line_sums(const LineSums& s, int level) {
  assign("XTOTAL_PAR", money(s.subtotal), level);
  assign("XTOT_PAR3", money(s.base_subtotal), level);
  assign("XFLETE", money(s.freight), level);
  assign("XIVAFLETE", Value::str(std::string(1, s.freight_class)), level);
  assign("XCONSUMO", money(s.consumption), level);
  for (int c = 0; c < 4; ++c) assign(std::string("XTOT_") + kClassLetters[c], money(s.class_amount[c]), level);
}

namespace {

// CALCOTRSFAC(lWithhold, lApplyDiscount): the totals of the work table into
// the document's variables; returns {withholdings, net, total, discount,
// VAT} for the summary's displays.
Value CALCOTRSFAC(xb::Args& a) {
  const Value& w = xb::arg(a, 0);
  const Value& d = xb::arg(a, 1);
  const TotalsParams p = totals_params_from_memvars(!w.is_logical() || w.l(), !d.is_logical() || d.l());
  const DocumentTotals t = compute_totals(work_table_lines(), p);
  publish_totals(t, p.mode, 1);
  return Value::array(std::vector<Value>{money(t.withholdings()), money(t.net), money(t.total),
                                         money(t.discount_amount), money(t.vat_sum)});
}

}  // namespace

void register_document_totals_functions() { xb::register_functions({{"CALCOTRSFAC", CALCOTRSFAC}}); }

}  // namespace sales
