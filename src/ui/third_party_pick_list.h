// The pick list of third parties (EDITORVSDIR): the rows of the current
// work area with the columns of B_M, and two ways to search them: by one
// of the table's index orders (a key-prefix seek in that order) or inside
// a field (the rows whose field holds the text). A refresh button may
// rebuild the lookup table first (ACTUALIZBASE, called by name).
//
// Choosing, cancelling, the caller's F-key handlers and work area follow
// the rules of EDITORVS (record_pick_list.h).
#pragma once

#include <string>
#include <vector>

#include "kit/data_grid.h"

namespace dbf {
class WorkArea;
}

namespace ui {

struct ThirdPartyPick {
  bool refresh_button = false;
  std::vector<std::string> order_titles;  // entry i names index order i
  std::vector<std::string> fields;        // entry i: the field searched for title i
  std::string kind;                       // passed to ACTUALIZBASE
  int start_order = 1;                    // the order the list opens in
};

// 0 when cancelled; otherwise the order chosen in the combo box while the
// search was by order, or -1 when the last search was inside a field.
int EDITORVSDIR(const ThirdPartyPick& pick);

// ORDENINDICES: order `n` of the area (its filter kept), from the top.
void ORDENINDICES(kit::DataGrid grid, dbf::WorkArea& area, int n);

// BUSCATERCEROS: option 1 seeks the text as a key prefix in the current
// order (with the current row's APLICA in front when the order's key
// begins with "APLICA+CODCONT"); option 2 looks inside fields[combo - 1]
// (at most 1000000 rows forward, then from the top). Nothing found: the
// row stays. True when found.
bool BUSCATERCEROS(const std::string& text, int combo, int option, kit::DataGrid grid, dbf::WorkArea& area,
                   const std::vector<std::string>& fields);

}  // namespace ui
