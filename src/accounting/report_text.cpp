/*
 * Helpers shared by the ledger's text reports: they turn cents into fixed-width amount columns,
 * keep exact sums that stop at the limit instead of wrapping, and print lines and rules. They read
 * and write the public report variables through report_text, report_number, report_flag and
 * set_report_var, so the runner and scripts see the same values. print_line keeps the CONTLIN line
 * count, and print_printer_code writes only when IMPRE is true. Named functions such as ZQPONFEC,
 * ZQTITULO and ZQCUERPO are reached through xb::call_function.
 */
#include "accounting/report_text.h"

#include <algorithm>
#include <cstdlib>

#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/work_area.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/std_strings.h"
#include "xbase/number_format.h"
#include "xbase/transform.h"

namespace accounting {

using xb::Value;

namespace {

std::string stars(size_t n) { return std::string(n, '*'); }

// A rule of `width` characters drawn with the printer table's rule text.
std::string rule(const char* var, int width) {
  // An empty rule text falls back to "-". The piece is repeated and then cut to the width, so "=-"
  // at width 5 gives "=-=-=". A negative width gives an empty rule.
  std::string piece = report_text(var);
  if (piece.empty()) piece = "-";
  std::string r;
  while (r.size() < static_cast<size_t>(std::max(width, 0))) r += piece;
  return r.substr(0, static_cast<size_t>(std::max(width, 0)));
}

}  // namespace

std::string amount_column(Cents c) {
  // The cents become a double of units, so 123456 prints as 1,234.56 right-aligned in the picture.
  return xb::transform_value(Value::num(static_cast<double>(c) / 100.0, 18, 2), "##,###,###,###,###.##");
}

std::string short_amount(Cents c) { return xb::format_number_plain(static_cast<double>(c) / 100.0, 2, 17); }

void CentsSum::add(std::optional<Cents> c) {
  // A term already beyond the limit spoils the sum, and no later add clears overflow_.
  if (!c) {
    overflow_ = true;
    return;
  }
  const auto s = add_cents(value_, *c);
  // When add_cents finds the total out of range, value_ keeps the last good total.
  if (!s) overflow_ = true;
  else value_ = *s;
}

void CentsSum::add(const CentsSum& s) {
  // A spoiled sum spoils the sum it is added to.
  if (s.overflow_) overflow_ = true;
  else add(s.value_);
}

std::string CentsSum::column() const { return overflow_ ? stars(21) : amount_column(value_); }
std::string CentsSum::short_column() const { return overflow_ ? stars(17) : short_amount(value_); }

std::optional<Cents> field_cents(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  // An empty field counts as 0; to_cents gives nullopt past the limit.
  if (v.is_nil()) return 0;
  return to_cents(v);
}

std::string blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

std::string fit(const std::string& s, size_t n) {
  // fit("ABC", 5) gives "ABC  "; fit("ABCDEF", 3) gives "ABC".
  std::string r = s.substr(0, std::min(s.size(), n));
  r.resize(n, ' ');
  return r;
}

void print_line(const std::string& text) {
  xb::qout(text);
  // A CONTLIN that is unset or not a number reads as 0, so the count starts at 1.
  set_report_var("CONTLIN", Value::integer(static_cast<long long>(report_number("CONTLIN")) + 1));
}

void print_printer_code(const char* code_public) {
  if (!report_flag("IMPRE")) return;
  const Value code = xb::get_var(code_public);
  if (code.is_str() && !code.s().empty()) xb::qqout(code.s());
}

void print_report_heading() {
  const int width = static_cast<int>(report_number("ANCHO"));
  xb::call_function("ZQPONFEC", {Value::integer(0), Value::integer(width)});
  xb::call_function("ZQTITULO");
  print_line("");
  print_line(rule("R1", width));
}

void print_heading_rule() { print_line(rule("R2", static_cast<int>(report_number("ANCHO")))); }

bool output_scripts_on() { return report_flag("USAR_ARC"); }

void run_output_script(const std::string& prefix, const std::string& suffix) {
  runner::EJECUTAR(prefix + xb::alltrim_text(report_text("SAL_ARC")) + suffix);
}

bool CHECKESC() { return xb::last_key() == xb::K_ESC || xb::next_key() == xb::K_ESC; }

std::string PADRE(const std::string& code) {
  const std::string c = xb::alltrim_text(code);
  size_t points = 0;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i] == '.' && ++points == 3) return c.substr(0, i + 1);
  return c;
}

std::string CAMBIA(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  for (char ch : text) {
    // The position in `from` picks the replacement. from ".," with to ",." swaps the two marks,
    // and an empty `to` deletes every listed character.
    const size_t at = from.find(ch);
    if (at == std::string::npos) out += ch;
    else if (at < to.size()) out += to[at];
  }
  return out;
}

void run_report_runner() { xb::call_function("ZQCUERPO"); }

void set_report_var(const char* name, Value v) { common::assign_or_publish(name, std::move(v)); }

std::string report_text(const char* name) {
  const Value v = xb::get_var(name);
  // A variable of another type reads as an empty string, and likewise 0 and false below.
  return v.is_str() ? v.s() : std::string();
}

double report_number(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_num() ? v.n() : 0;
}

bool report_flag(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_logical() && v.l();
}

void warn_overflow(const std::string& title) {
  kit::msg_stop("Un total de " + title + " pasa de " + kMaxAmountText +
                    ": se imprimió con asteriscos. Revise los movimientos de las cuentas.",
                "Atención.....");
}

}  // namespace accounting
