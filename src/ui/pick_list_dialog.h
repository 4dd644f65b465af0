// The dialog of the pick lists over a work area: a grid of the rows with
// their columns, a combo box of the columns to search in, a search box that
// searches at each key, and the ways out. EDITORVS (record_pick_list.h) and
// the point of sale's price list run it, each with its own columns, search
// and buttons.
//
// While it is open the caller's F3, F4, F7, F8, F9, F11 and F12 handlers
// are cleared; TECLA holds fourteen "r" and LCANCSELE false. A choice
// (Enter or a double click on the grid, or the choose button) leaves the
// chosen record current, LCANCSELE false and TECLA set to SALIDA; anything
// else (the cancel button, Esc, the close box) leaves LCANCSELE true and the
// pointer where the grid left it. Whichever way it ends, the key handlers
// and the caller's selected work area come back.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/data_grid.h"
#include "ui/pick_columns.h"

namespace dbf {
class WorkArea;
}

namespace ui {

struct PickListSetup {
  std::string resource = "EDITORVS";  // the dialog's resource and template
  int width = 482, height = 400;
  std::vector<PickColumn> columns;
  // The combo's entries; the search gets the position (from 1) of the one
  // chosen and the text left of the cursor, at every change of the box.
  std::vector<std::string> search_captions;
  std::function<void(int field, const std::string& text, kit::DataGrid grid)> search;
  int frozen = 0;             // columns that stay when the grid pans
  bool choose_button = true;  // "&Seleccionar" beside the cancel button
  std::string cancel_caption = "&Cancelar";
};

// The search box's validation (CONTRKEY): Enter sends the focus to the
// grid. Always true.
bool CONTRKEY(kit::DataGrid grid);

// Runs the list over `area` (the caller's selected area), opening on its
// current record. True when a row was chosen.
bool run_pick_list(dbf::WorkArea& area, const PickListSetup& setup);

}  // namespace ui
