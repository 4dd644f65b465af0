// What the ledger's text reports share: the amount columns, exact sums,
// the line output of a report part, and the report runner, which sits
// above the ledger and is reached by name like the parts it calls back.
#pragma once

#include <optional>
#include <string>

#include "accounting/cents.h"
#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace accounting {

// An amount in the reports' 21-character column "##,###,###,###,###.##",
// signed; a sum that passed the limit prints as asterisks.
std::string amount_column(Cents c);
// The same in 17 characters with 2 decimals (ledger openings, certificates).
std::string short_amount(Cents c);

// A sum of report amounts in exact cents. Once a term or the sum passes
// kMaxCents the sum is spoiled: it prints as asterisks and the report says
// so at its end, never a wrapped or rounded figure.
class CentsSum {
 public:
  void add(std::optional<Cents> c);
  void add(const CentsSum& s);
  Cents value() const { return value_; }
  bool overflow() const { return overflow_; }
  bool zero() const { return !overflow_ && value_ == 0; }
  std::string column() const;        // amount_column or 21 asterisks
  std::string short_column() const;  // short_amount or 17 asterisks

 private:
  Cents value_ = 0;
  bool overflow_ = false;
};

// A field of the area's current record in cents (nullopt beyond the limit).
std::optional<Cents> field_cents(dbf::WorkArea& w, const char* field);

std::string blanks(int n);
// `s` cut or padded with blanks to `n` characters.
std::string fit(const std::string& s, size_t n);

// One printed line of a report part: a new line with the text, counted in
// CONTLIN.
void print_line(const std::string& text);
// The printer code held in the public `code_public` (COMPRIME, EXPANDE:
// the terminal's printer set-up), written where the report stands without
// ending the line, when the report goes to a printer or a file: on the
// screen the bytes would show as text.
void print_printer_code(const char* code_public);
// The page header's first lines: date and page, title, an empty line, the
// rule R1 of the report's width (when the printer table gives one).
void print_report_heading();
// The rule R2 under the column headings.
void print_heading_rule();

// True when the report prints through the output's part scripts (USAR_ARC).
bool output_scripts_on();
// Runs the part script prefix + SAL_ARC + suffix ("ZQD" + "CON57" + ".").
void run_output_script(const std::string& prefix, const std::string& suffix);

// Esc held (CHECKESC): the user asks to stop a long pass.
bool CHECKESC();
// PADRE: the first three segments of a code ("1.1.05.05" -> "1.1.05.").
std::string PADRE(const std::string& code);
// CAMBIA: every character of `from` in `text` replaced by the character at
// the same place in `to` (dropped when `to` is shorter).
std::string CAMBIA(const std::string& text, const std::string& from, const std::string& to);

// Hands the report set up in the public report variables to the runner.
void run_report_runner();

// A report variable as public (the runner and scripts read them).
void set_report_var(const char* name, xb::Value v);
std::string report_text(const char* name);
double report_number(const char* name);
bool report_flag(const char* name);

// When a sum of the report passed the limit: tells the user so (once per
// run) in a message that names the report.
void warn_overflow(const std::string& title);

}  // namespace accounting
