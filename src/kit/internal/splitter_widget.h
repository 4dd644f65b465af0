// SplitterWidget: the bar of kit::Splitter. Dragging it widens the controls
// on one side and narrows those on the other, moving itself along.
#pragma once

#include <QWidget>
#include <vector>

namespace kit::detail {

struct ControlImpl;

class SplitterWidget : public QWidget {
 public:
  SplitterWidget(ControlImpl* c, QWidget* parent);
  std::vector<int> left, right;
  int min_width = 60;
  // Moves the bar by dx (clamped so no side gets narrower than min_width);
  // returns the move made.
  int drag(int dx);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  ControlImpl* c_;
  int grab_x_ = 0;
};

}  // namespace kit::detail
