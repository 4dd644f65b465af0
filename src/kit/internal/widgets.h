// The kit's own painted widgets: the raised/shaded label, the meter and the
// caller-painted canvas; and image loading from the program folder.
#pragma once

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "kit/color.h"
#include "kit/painter.h"

namespace kit::detail {

QColor qcolor(Color c);

// Loads an image by file name from the program folder (extension optional:
// .bmp, .png, .ico, .jpg are tried). A null pixmap when there is none.
QPixmap load_image(const std::string& file);

// A kit Painter drawing through `p` over an area width x height.
std::unique_ptr<Painter> painter_on(QPainter& p, int width, int height);

class SayLabel : public QLabel {
 public:
  using QLabel::QLabel;
  bool raised = false;
  bool shaded = false;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// Percentage: value × 100 / total, the total 0 counting as 1 and the value
// kept within 0..total, so no division by zero and never above 100.
int meter_percent(double value, double total);

class MeterWidget : public QWidget {
 public:
  using QWidget::QWidget;
  double value = 0;
  double total = 10;
  std::string caption;
  bool show_percent = true;
  bool vertical = false;
  Color start = rgb(0, 0, 128);
  Color end = rgb(0, 255, 255);
  int drawn_percent = -1;  // what the last paint showed
  void set_value(double v);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class CanvasWidget : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(Painter&)> paint;
  std::function<void(int, int)> click;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
};

}  // namespace kit::detail
