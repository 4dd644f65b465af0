#include "kit/internal/splitter_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "kit/internal/dialog_impl.h"

namespace kit::detail {

SplitterWidget::SplitterWidget(ControlImpl* c, QWidget* parent) : QWidget(parent), c_(c) {
  setCursor(Qt::SplitHCursor);
}

int SplitterWidget::drag(int dx) {
  auto widgets = [&](const std::vector<int>& ids) {
    std::vector<QWidget*> out;
    for (int id : ids)
      if (ControlImpl* o = c_->dlg->find(id)) out.push_back(o->widget);
    return out;
  };
  const auto lw = widgets(left), rw = widgets(right);
  for (QWidget* w : lw) dx = std::max(dx, min_width - w->width());
  for (QWidget* w : rw) dx = std::min(dx, w->width() - min_width);
  if (dx == 0) return 0;
  for (QWidget* w : lw) w->resize(w->width() + dx, w->height());
  for (QWidget* w : rw) w->setGeometry(w->x() + dx, w->y(), w->width() - dx, w->height());
  move(x() + dx, y());
  return dx;
}

void SplitterWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, 0, 0, height());
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(width() - 1, 0, width() - 1, height());
}

void SplitterWidget::mousePressEvent(QMouseEvent* e) { grab_x_ = static_cast<int>(e->position().x()); }

void SplitterWidget::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) drag(static_cast<int>(e->position().x()) - grab_x_);
}

}  // namespace kit::detail
