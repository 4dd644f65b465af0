/*
 * Computes, in whole cents, what each line of the work table adds to the dialog's running totals,
 * and keeps NSUMDOCI, NSUMIVAT and NSUMGTOT in step with them. line_figures turns one amount and
 * VAT class into amount, VAT and total for a VAT mode, and figures_of_record feeds it from the
 * current record. add_line_to_totals moves the stored totals by one line, while total_work_lines
 * rebuilds them from every live line. Each call reads the totals from the memory variables and
 * writes them back, so nothing is cached between calls.
 */
#include "sales/line_totals.h"

#include <cmath>

#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "sales/document_totals.h"
#include "sales/work_files.h"
#include "dbf/workareas.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

// llround rounds halves away from zero, so a return's negative amount rounds to the same cents as
// its positive counterpart.
int64_t to_cents(double amount) { return std::llround(amount * 100); }
double from_cents(int64_t cents) { return static_cast<double>(cents) / 100; }

int64_t cents_var(const char* name) { return to_cents(xb::var_number(name)); }

}  // namespace

dbf::WorkArea* work_lines() { return dbf::workareas().area_with_alias(kBufferAlias); }

double line_number(dbf::WorkArea& lines, const char* field) {
  const Value v = common::field_value(lines, field);
  return v.is_num() ? v.n() : 0;
}

double vat_rate(const std::string& vat_class) {
  const std::string c = xb::upper_text(xb::alltrim_text(vat_class));
  // Any class but a single letter A to D, a blank one included, gives rate 0, so that line carries
  // no VAT.
  if (c.size() != 1 || c[0] < 'A' || c[0] > 'D') return 0;
  return xb::var_number("IVA_" + c);
}

LineFigures line_figures(double amount, const std::string& vat_class, char mode, double consumption) {
  LineFigures f;
  f.mode = mode;
  const double a = round_money(amount);
  const double rate = vat_rate(vat_class);
  f.amount = to_cents(a);
  switch (mode) {
    // With no VAT the line's VAT stays 0 and its total is its amount.
    case '0':
      break;
    // Example at 19%: amount 119.00 has base 100.00, so VAT is 11900 - 10000 = 1900 cents and the
    // total stays 11900.
    case '3':
      // The amount holds its VAT: the VAT is what is left over the base.
      f.vat = f.amount - to_cents(round_money(a / (1 + rate / 100)));
      break;
    // Modes '1', '2' and any other character add VAT on top: 100.00 at 19% gives 1900 cents of VAT
    // and a total of 11900, plus the rounded consumption tax in mode '2'.
    default:
      f.vat = to_cents(round_money(a * rate / 100));
      f.total = f.amount + f.vat + (mode == '2' ? to_cents(round_money(consumption)) : 0);
      return f;
  }
  f.total = f.amount;
  return f;
}

LineFigures figures_of_record(dbf::WorkArea& lines, const char* amount_field, char mode) {
  // The consumption tax is read only in mode '2', the one mode that adds it.
  const double consumption = mode == '2' ? line_number(lines, "CONSUMO") * line_number(lines, "CANTIDAD") : 0;
  return line_figures(line_number(lines, amount_field), common::field_text(lines, "IVA"), mode, consumption);
}

char document_vat_mode() {
  const std::string m = xb::alltrim_text(xb::var_text("XRECARGO"));
  // Anything other than a single digit 0 to 3 falls back to mode '1'.
  return m.size() == 1 && m[0] >= '0' && m[0] <= '3' ? m[0] : '1';
}

RunningTotals running_totals() { return {cents_var("NSUMDOCI"), cents_var("NSUMIVAT"), cents_var("NSUMGTOT")}; }

void set_running_totals(const RunningTotals& t) {
  common::assign_or_publish("NSUMDOCI", Value::num(from_cents(t.amount), 18, 2));
  common::assign_or_publish("NSUMIVAT", Value::num(from_cents(t.vat), 18, 2));
  common::assign_or_publish("NSUMGTOT", Value::num(from_cents(t.total), 18, 2));
}

void add_line_to_totals(const LineFigures& line, int sign) {
  RunningTotals t = running_totals();
  t.amount += sign * line.amount;
  t.vat += sign * line.vat;
  t.total += sign * line.total;
  set_running_totals(t);
}

RunningTotals total_work_lines(const char* amount_field, char mode) {
  RunningTotals t;
  if (dbf::WorkArea* b = work_lines()) {
    dbf::AreaSelect here(dbf::workareas(), b->number());
    const uint32_t at = b->recno();
    for (b->go_top(); !b->eof(); b->skip(1)) {
      // Deleted lines are skipped, so a line deleted from the grid no longer counts.
      if (b->deleted()) continue;
      const LineFigures f = figures_of_record(*b, amount_field, mode);
      t.amount += f.amount;
      t.vat += f.vat;
      t.total += f.total;
    }
    b->go_to(at);
  }
  // The totals are written even when the table is not open, which sets all three to 0.
  set_running_totals(t);
  return t;
}

uint32_t count_work_lines() {
  dbf::WorkArea* b = work_lines();
  if (!b) return 0;
  dbf::AreaSelect here(dbf::workareas(), b->number());
  const uint32_t was = b->recno();
  uint32_t n = 0;
  for (b->go_top(); !b->eof(); b->skip(1))
    if (!b->deleted()) ++n;
  b->go_to(was);
  return n;
}

}  // namespace sales
