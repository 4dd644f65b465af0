// A data grid over a work area as scripts and called routines hold it (the
// grid argument of ESTABILIZA, LOCALIZA, AGREGAREC...): the grid, the work
// area it shows, and whether its dialog is still open.
//
// The owner of the dialog keeps a DataGridLease while the dialog lives;
// when the lease ends every object made from it answers nothing and hands
// out an empty grid, so a grid kept in a variable after its dialog closed
// is harmless. Messages: Refresh, Reset, GoTop, GoBottom, GoUp, GoDown,
// SetFocus, nLen, nRowPos (the key position), nAt, nColPos (the focused
// column, from 1), cAlias, Edit (opens the cell editor on the focused
// column), End.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/data_grid.h"
#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace ui {

class DataGridLease {
 public:
  DataGridLease(kit::DataGrid grid, int area);
  ~DataGridLease();
  DataGridLease(const DataGridLease&) = delete;
  DataGridLease& operator=(const DataGridLease&) = delete;
  // A new object over the grid (each refers to the same lease).
  xb::Value object() const;

  struct State {
    kit::DataGrid grid;
    int area = 0;
    bool alive = true;
    // Per column (from 0): the record-image variable a grid editor's
    // column edits through (DETACHE2), empty for other columns.
    std::vector<std::string> column_vars;
  };

 private:
  std::shared_ptr<State> state_;
};

// The grid behind an object (an empty handle when the value is none or its
// dialog has closed) and the work area it shows (nullptr likewise).
kit::DataGrid data_grid_of(const xb::Value& v);
dbf::WorkArea* grid_area_of(const xb::Value& v);
// The lease's state behind an object (nullptr likewise).
DataGridLease::State* grid_state_of(const xb::Value& v);

}  // namespace ui
