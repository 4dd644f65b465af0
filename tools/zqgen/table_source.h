// Table sources: the readable text form in which install/ keeps every DBF
// file of the program folder, and its conversion into a real table.
//
// A source file is named after the table it makes plus ".tbl"
// ("zqTpClie.dbf.tbl" makes "zqTpClie.dbf", "ZQCTL.ORG.tbl" makes
// "ZQCTL.ORG"). It is UTF-8 text, one directive a line; "#" starts a comment
// line and blank lines are ignored:
//
//   field NAME TYPE WIDTH [DECIMALS]     one per field, in table order
//   row v1 | v2 | ...                    one record; values in field order
//   index BAG TAG KEY [for CONDITION]    an order built after the rows
//
// Values: texts as written (trimmed; "\|" is a bar, "\n" a line break,
// "\\" a backslash; they are converted to CP1252), numbers in plain
// notation, dates as dd-mm-yyyy or yyyymmdd (empty: blank), logicals T/F,
// memos as texts. A row with fewer values leaves the other fields blank; a
// row with more values is an error, as is any line that does not parse:
// errors name the file and line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "dbf/dbf_header.h"

namespace zqgen {

struct IndexSpec {
  std::string bag;
  std::string tag;
  std::string key;
  std::string for_text;
};

struct TableSource {
  std::vector<dbf::FieldDesc> fields;
  std::vector<std::vector<std::string>> rows;  // raw texts, CP1252
  std::vector<IndexSpec> indexes;
};

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TableSource parse_table_source(const std::string& text, const std::string& file_name);

// Writes the table (and its memo file and index bags) at `path`, replacing
// what was there. Needs the runtime and the engine started.
void write_table(const TableSource& src, const std::string& path);

}  // namespace zqgen
