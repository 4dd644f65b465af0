// DataGridWidget: the Qt side of kit::DataGrid. Paints the heading row and
// the rows GridRows holds, frozen columns first; the vertical scroll bar
// maps the source's position; a line edit over a cell edits it.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "kit/data_grid.h"
#include "kit/grid_rows.h"

namespace kit::detail {

class DataGridWidget : public QWidget {
 public:
  explicit DataGridWidget(QWidget* parent);
  QSize sizeHint() const override { return {480, 240}; }

  // Configuration (kept by the widget).
  GridSource* source = nullptr;
  std::vector<GridColumn> columns;
  std::unique_ptr<GridRows> rows;
  std::function<std::optional<CellColors>()> row_colors;
  GridLook look;
  int frozen = 0;
  bool append_below = false;
  Action on_change, on_enter, on_double_click, on_delete;
  std::function<void(int)> on_right_click, on_header_click;
  std::function<bool(int)> on_key;
  std::function<uint64_t()> on_append;

  void bind(GridSource& s);
  // After the look changed: heights, the horizontal bar, a repaint.
  void look_changed();
  void columns_changed();
  // After a move: repaint and set the scroll bar.
  void moved();
  void reload();  // re-reads in view
  void length_changed() { length_stale_ = true; }  // rows came or went
  int focus_col = 0;
  int first_col = 0;  // the first non-frozen column shown
  void set_focus_col(int col);
  // Starts editing `col` of the current row, the editor holding `text`
  // (the cell's text when `replace` is false).
  bool start_edit(int col, const QString& text, bool replace);
  bool editing() const { return editor_ != nullptr; }
  // Writes the editor's text; false when it stays open (refused).
  bool commit_edit();
  void cancel_edit();
  void delete_row();
  void append_row();
  void handle_key(int key);
  // Alt+F1: the dialog's SET KEY handler for it, else the calculator.
  void run_calculator_key();
  // The column under an x coordinate, -1 when none.
  int column_at(int x) const;
  int row_at(int y) const;  // -1 when none

  int header_height() const;
  int row_height() const;
  int column_width(int col) const;
  // Columns shown left to right with their x.
  std::vector<std::pair<int, int>> shown_columns() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  void fit_rows();
  // Widens measured_ to the texts of the rows in view.
  void measure_rows();
  void place_bars();
  void sync_hbar();
  int view_width() const;   // without the vertical bar
  int view_height() const;  // without the horizontal bar when shown
  QString editor_text() const;
  void paint_cell(QPainter& p, const QRect& r, const CellColors& c) const;
  QScrollBar* bar_;
  QScrollBar* hbar_;
  QWidget* editor_ = nullptr;  // a QLineEdit, or a QComboBox for choices
  int edit_col_ = 0;
  bool syncing_ = false;
  uint32_t length_ = 0;
  bool length_stale_ = true;
  bool sync_queued_ = false;
  // Per column, the widest text shown so far at the grid's font: columns
  // grow to what they have shown and never shrink while the grid lives.
  std::vector<int> measured_;
};

}  // namespace kit::detail
