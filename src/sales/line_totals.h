// The running totals of the document in the sales dialog, over its lines in
// the terminal's work table (alias BUFFER).
//
// NSUMDOCI is the sum of the lines' amounts (PRECI_TOT), each rounded to
// G_REDONDEO decimals (the one rounding of document_totals.h); NSUMIVAT and
// NSUMGTOT the VAT and the total as the summary of the document's VAT mode
// gives them before any document discount: VAT added ("1", "2"), each
// line's amount times the rate of its class (IVA_A .. IVA_D, 0 for a line
// without class) rounded, and total = NSUMDOCI + NSUMIVAT (+ the lines'
// consumption tax in mode "2"); VAT included ("3"), each line's amount less
// its rounded base, and total = NSUMDOCI; no VAT ("0"), 0 and NSUMDOCI.
// Sums are kept in whole cents, so a line added and taken out again leaves
// the totals exactly as they were.
// A line is added as it is saved and taken out as it is changed or deleted;
// total_work_lines recomputes them from the whole table when the grid
// refreshes.
#pragma once

#include <cstdint>
#include <string>

namespace dbf {
class WorkArea;
}

namespace sales {

// The work table, or nullptr when it is not open.
dbf::WorkArea* work_lines();
// A numeric field of the current record; 0 when the table lacks it.
double line_number(dbf::WorkArea& lines, const char* field);

// What one line puts into the totals, in cents, in VAT mode `mode`.
struct LineFigures {
  int64_t amount = 0;  // PRECI_TOT rounded to G_REDONDEO
  int64_t vat = 0;     // its VAT in the mode
  int64_t total = 0;   // what it adds to the document's total
  char mode = '1';
};

// The VAT rate of class `vat_class` ("A".."D" either case; 0 for another).
double vat_rate(const std::string& vat_class);
// `consumption` is the line's consumption tax (CONSUMO × CANTIDAD), which
// only mode "2" adds.
LineFigures line_figures(double amount, const std::string& vat_class, char mode = '1', double consumption = 0);
// The figures of the work table's current record; a purchase's lines
// count their cost (`amount_field` "COSTO_TOT").
LineFigures figures_of_record(dbf::WorkArea& lines, const char* amount_field = "PRECI_TOT", char mode = '1');
// The VAT mode of the document on its form (XRECARGO: the customer's for a
// new document, the stored one for a changed one); "1" when it holds none.
char document_vat_mode();

struct RunningTotals {
  int64_t amount = 0;  // NSUMDOCI
  int64_t vat = 0;     // NSUMIVAT
  int64_t total = 0;   // NSUMGTOT
};
RunningTotals running_totals();
// NSUMDOCI, NSUMIVAT and NSUMGTOT.
void set_running_totals(const RunningTotals& t);
// Adds (`sign` 1) or takes out (-1) one line.
void add_line_to_totals(const LineFigures& line, int sign);

// The totals afresh from the live lines of the work table.
RunningTotals total_work_lines(const char* amount_field = "PRECI_TOT", char mode = '1');

// How many live lines the work table holds (0 when it is not open); its
// current record stays.
uint32_t count_work_lines();

}  // namespace sales
