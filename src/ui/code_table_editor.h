// ZQEDCTRA3: the in-place grid editor of small code tables, over the
// current work area with the columns of the memory variable EDC (each {0,
// heading, field, width, picture, valid text}). The public arrays
// AFLBUSEDT3 and ATFLBSEDT3 name the fields its search offers; without
// them the editor does not open. BACCSLEDT3, a closure, runs when it
// closes. While open, LEDCTRAVS is true, OBRWEDCTR3 holds its grid and F4
// edits cells instead of running the caller's handler.
#pragma once

#include <string>

#include "kit/grid_column.h"
#include "xbase/value.h"

namespace ui {

// Where the editor's pieces go, from the sum of the columns' widths in
// characters: the grid's width w in dialog units ((sum x 9) / 2 + 10) and
// the dialog's size in pixels (two a unit).
struct CodeTableLayout {
  int w = 0;                  // the grid's computed width, in units
  int dialog_w = 0, dialog_h = 400;
  int grid_w = 0, grid_h = 0;  // pixels
  bool buttons_right = false;  // a column beside the grid, else a row below
};
CodeTableLayout code_table_layout(int sum_of_widths);

inline constexpr const char* kNeedSearchFields = "Debes definir [aFlBusEdT3] y [aTFlBsEdT3]";

void ZQEDCTRA3(const std::string& title);

// One editor column from an EDC element (DETACHE2), with the editor's work
// area selected. Its record-image variable "M" + field is the cargo; the
// valid text decides how it edits: one holding "_F4" gives the editor a
// lookup button and refuses an empty value, one holding "_FSETDAT" offers
// the texts of ATIPOSBOD, any other is the cell's validation. A field of
// an alias other than `editor_alias` is shown, not written. Numeric
// columns are right-aligned.
kit::GridColumn grid_editor_column(const xb::Value& spec, const std::string& editor_alias);

void register_code_table_editor_functions();

}  // namespace ui
