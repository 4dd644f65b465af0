// Printed listings of a whole table, one column per field: REPORT (the
// plain listing that grids print) and REPMIBRW (the table editor's listing,
// with the company name). They go through the kit's print documents to a
// PDF named after the listing in the terminal's folder; when that document
// cannot be opened nothing is printed. The table goes back to its top
// afterwards.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui {

// The file a listing prints to (the terminal's folder + name + ".pdf").
std::string listing_file(const std::string& name);

// Both return the file printed, empty when nothing was.
std::string REPORT(const xb::Value& grid);
std::string REPMIBRW(const xb::Value& grid, const std::string& title = {});
// The listing of the rows a grid of cells shows (a grid the caller fills,
// not a table), under `title` with the company's name.
std::string REPORT(const std::string& title, const std::vector<std::string>& headings,
                   const std::vector<std::vector<std::string>>& rows);

void register_table_report_functions();

}  // namespace ui
