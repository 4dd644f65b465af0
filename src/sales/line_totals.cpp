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
  if (c.size() != 1 || c[0] < 'A' || c[0] > 'D') return 0;
  return xb::var_number("IVA_" + c);
}

LineFigures line_figures(double amount, const std::string& vat_class) {
  LineFigures f;
  f.amount = to_cents(round_money(amount));
  f.vat = to_cents(round_money(amount * vat_rate(vat_class) / 100));
  return f;
}

LineFigures figures_of_record(dbf::WorkArea& lines, const char* amount_field) {
  return line_figures(line_number(lines, amount_field), common::field_text(lines, "IVA"));
}

RunningTotals running_totals() { return {cents_var("NSUMDOCI"), cents_var("NSUMIVAT")}; }

void set_running_totals(const RunningTotals& t) {
  common::assign_or_publish("NSUMDOCI", Value::num(from_cents(t.amount), 18, 2));
  common::assign_or_publish("NSUMIVAT", Value::num(from_cents(t.vat), 18, 2));
  common::assign_or_publish("NSUMGTOT", Value::num(from_cents(t.amount + t.vat), 18, 2));
}

void add_line_to_totals(const LineFigures& line, int sign) {
  RunningTotals t = running_totals();
  t.amount += sign * line.amount;
  t.vat += sign * line.vat;
  set_running_totals(t);
}

RunningTotals total_work_lines(const char* amount_field) {
  RunningTotals t;
  if (dbf::WorkArea* b = work_lines()) {
    dbf::AreaSelect here(dbf::workareas(), b->number());
    const uint32_t at = b->recno();
    for (b->go_top(); !b->eof(); b->skip(1)) {
      if (b->deleted()) continue;
      const LineFigures f = figures_of_record(*b, amount_field);
      t.amount += f.amount;
      t.vat += f.vat;
    }
    b->go_to(at);
  }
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
