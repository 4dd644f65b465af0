// Layout-driven cards: the labels and entry fields of a master-file card
// come from a layout table (layout_table.h), one row per field, and edit
// the record image (record_image.h).
//
// Geometry: rows and columns of a layout are text units. A column is the
// width of an average digit of the dialog font and a line the font's
// height plus the room a frame needs, so cards stay aligned at any font
// size. A label ends just left of its field, right-aligned against it.
//
// A row whose expression does not compile, or whose image variable is
// missing, goes to the error handler with the layout row named; on its
// default answer the card opens without that field.
#pragma once

#include <string>
#include <vector>

#include "forms/layout_table.h"
#include "kit/dialog.h"

namespace common {

// Display modes of a card.
enum CardMode { kCardNone = 1, kCardShow = 2, kCardEdit = 3, kCardShowFields = 4 };

// Pixels of one text column and one text line in the dialog font.
struct CardMetrics {
  double column = 7;
  int line = 26;
  int left = 0;  // x of column 0: room for the widest label left of it
  int top = 0;   // y of the first line
};
CardMetrics card_metrics(const std::vector<LayoutRow>& rows);

// Creates the labels (unless `fields_only`) and entry fields of the rows
// shown in `dlg`; publishes AOGET with one place per row (the variable name
// of its field, NIL where the row was skipped). Returns the bottom edge of
// the lowest control.
int ACTUAREG(kit::Dialog& dlg, const std::vector<LayoutRow>& rows, bool fields_only, int mode);

// Completeness check of the accept button, by area (G_APL) and option.
bool VALIDATFIC();

// Shows the card of layout `file` (default "ZQPANT.ORG") in ODLGEDC, or in
// a dialog of its own when ODLGEDC holds none, modally. Results in
// CONFORME ("S" accepted), SALIR, LCANCSELE and _EXIT, the variables the
// caller sees (a running script's _EXIT stops it on a cancel). A layout
// that cannot be opened is said and shows no card: the results are those
// of a cancelled one.
void LEEPANT(const std::string& file, int mode);

// The alternative builder: its own "LeePant" dialog, fields checked against
// T_RANGO1..T_RANGO2 when they have no validation.
void LEEPANT2(const std::string& file, int mode);


}  // namespace common
