// Layout tables (.PAN): one row per label and entry field of a card, kept
// as a DBF table in the program folder. This file reads them into rows and
// converts rows to and from the loaded-layout list `_MP`.
//
// Rows come ordered by page, line and column. Sorting goes through a
// temporary index whose name carries the process id, so two terminals
// loading a card at once never erase each other's index; it is removed
// before the loader returns. Where it cannot be written the rows are sorted
// in memory instead.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace common {

struct LayoutRow {
  int source_row = 0;  // record number in the layout table (for messages)
  double line = 0;     // T_LIN; -1: the current line counter CONTLIN
  double column = 0;   // T_COL
  std::string label;   // T_TEXTO
  std::string var;     // T_VAR, trimmed and upper-cased
  int length = 0;      // T_LEN
  std::string picture, valid, low, high, when;
  bool has_edit = false, editable = true;
  bool has_cond = false;
  std::string cond;
  bool has_page = false;
  int page = 1;
};

struct LoadedLayout {
  bool ok = false;  // false: the table is missing or does not open
  std::vector<LayoutRow> rows;
  int max_page = 1;
};

// Reads the table; with a page field keeps only the rows of `page`.
LoadedLayout load_layout(const std::string& file, int page);

// The `_MP` list: per row T_LIN, T_COL, T_TEXTO, T_VAR, T_LEN, T_PICT,
// T_VALID, T_RANGO1, T_RANGO2, T_WHEN, then T_EDIT, T_COND and T_PANT when
// the table has them (NIL in their place otherwise).
xb::Value layout_value(const std::vector<LayoutRow>& rows);
std::vector<LayoutRow> layout_rows(const xb::Value& mp);

// The layout's expression texts that do not compile, as
// "fila N (T_VAR): texto" lines; empty when all compile.
std::vector<std::string> layout_expression_faults(const std::vector<LayoutRow>& rows);

}  // namespace common
