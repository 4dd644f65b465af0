// The price lookup of the point of sale (F8, SOLOPRECIOS): the items with
// their code, name, barcode, price of the ticket's level, consumption, VAT
// class and stock, in the pick list EDITORVS2, whose search box finds the
// typed text inside the barcode, the code or the name (LOCALIZA2).
//
// The lookup only shows: the caller's areas keep their order and record,
// and the item chosen (Enter or a double click) is only told back. "&Salir",
// Esc or the close box cancel.
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "kit/data_grid.h"
#include "ui/pick_columns.h"

namespace dbf {
class WorkArea;
}

namespace pos {

class PriceSearch;

// The price level the lookup shows: the ticket's XMODCLI, else the
// terminal's LPARMPRBSP, else "A" (any of "A" to "D").
std::string lookup_price_level();

// SOLOPRECIOS: the code of the item chosen (trimmed), empty when the list
// was left without a choice or there is no item master (said to the user).
std::string SOLOPRECIOS();

// EDITORVS2: the pick list over `area` (selected) with `columns`, the
// first `frozen` of them staying while the others pan; the combo offers
// `captions`, searching the fields `search_fields` at the same places.
// True when a row was chosen (left current).
bool EDITORVS2(dbf::WorkArea& area, std::vector<ui::PickColumn> columns, const std::vector<std::string>& captions,
               const std::vector<std::string>& search_fields, int frozen);

// LOCALIZA2: the search of EDITORVS2 at each key: the row of `area` whose
// searched field `column` (from 0) holds `typed` (upper-cased), from the
// grid's current row, over at most 300000 rows, then from the top; the grid
// shows it. Nothing found keeps the position. True when found.
bool LOCALIZA2(const std::string& typed, kit::DataGrid grid, dbf::WorkArea& area, const PriceSearch& search,
               size_t column);

void register_price_lookup_functions();

}  // namespace pos
