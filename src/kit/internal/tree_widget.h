// TreeWidget: the screen of a TTreeView (kit/tree_view.h). It paints the
// view's rows with the view's DrawItem, scrolls by rows vertically and by
// pixels horizontally, hands keys, clicks and pointer moves to the view, and
// runs the view's edit and tooltip timers, its tooltip window and its label
// editor. Every event reaches the view through its HandleEvent. All tree
// logic stays in the view.
#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "kit/tree_view.h"

namespace kit::detail {

class TreeWidget : public QAbstractScrollArea, public TreeScreen {
 public:
  explicit TreeWidget(QWidget* parent);
  ~TreeWidget() override;
  void set_view(TTreeView* view);
  TTreeView* view() const { return view_; }
  std::function<void(int row)> right_click;
  // The tooltip label and the label editor, for checks; null when closed.
  QLabel* tip() const { return tip_; }
  QLineEdit* editor() const { return editor_; }

  // TreeScreen
  void redraw() override;
  int client_width() const override;
  int client_height() const override;
  int text_width(const std::string& text) const override;
  int font_height() const override;
  int h_scroll() const override;
  void set_h_scroll(int pixels) override;
  void extent_changed() override;
  void start_edit_timer(int ms) override;
  void stop_edit_timer() override;
  void start_tip_timer(int ms) override;
  void stop_tip_timer() override;
  void show_tip(const Rect& where, const std::string& text) override;
  void open_editor(const Rect& where, const std::string& text) override;
  void close_editor() override;
  bool on_dialog() const override { return true; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  // Hands one event to the view's HandleEvent, errors to the kit's handler.
  int handle(const TreeEvent& e);
  static TreeEvent mouse_event(TreeEvent::Kind kind, const QMouseEvent& e);
  void update_bars();
  void hide_tip();
  TTreeView* view_ = nullptr;
  QTimer edit_timer_, tip_timer_;
  QPointer<QLabel> tip_;
  QPointer<QLineEdit> editor_;
  int editor_right_ = 0;  // the editor widens up to the row's right edge
  bool syncing_ = false;
};

}  // namespace kit::detail
