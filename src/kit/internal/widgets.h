// The kit's own painted widgets: the raised/shaded label, the meter and the
// caller-painted canvas; and image loading from the program folder.
#pragma once

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/color.h"
#include "kit/painter.h"

namespace kit::detail {

QColor qcolor(Color c);

// Gives `role` a colour for the control while it can be used (the active
// and inactive groups) and leaves the disabled group alone, so a disabled
// control keeps the greyed look that tells the user he cannot type in it.
void set_enabled_color(QPalette& pal, QPalette::ColorRole role, const QColor& color);

// Loads an image by file name from the program folder (extension optional:
// .bmp, .png, .ico, .jpg are tried). A null pixmap when there is none.
QPixmap load_image(const std::string& file);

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
  int gradient_kind = 2;
  int drawn_percent = -1;  // what the last paint showed
  void set_value(double v);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A kit Painter over Qt: either on a widget during its paint event (it opens
// its own QPainter there, in the widget's font), or through a QPainter the
// caller already holds, over an area width x height (a style painting menus).
class QtPainter : public Painter {
 public:
  explicit QtPainter(QWidget* w);
  QtPainter(QPainter& p, int width, int height);
  int width() const override;
  int height() const override;
  void fill(int x, int y, int w, int h, Color c) override;
  void gradient(int x, int y, int w, int h, Color a, Color b, bool horizontal) override;
  void line(int x1, int y1, int x2, int y2, Color c, int pen) override;
  void rect(int x, int y, int w, int h, Color c, int pen) override;
  void set_font(const std::string& face, int height, bool bold) override;
  void text(int x, int y, const std::string& t, Color c) override;
  int text_width(const std::string& t) const override;
  int text_height() const override;
  void image(int x, int y, const std::string& file) override;
  void pixels(int x, int y, const PixelImage& img) override;
  void dot(int x, int y, Color c) override;

 private:
  std::optional<QPainter> own_;  // engaged when painting a widget
  QPainter& p_;
  int w_, h_;
};

// A kit Painter drawing through `p` over an area width x height.
std::unique_ptr<Painter> painter_on(QPainter& p, int width, int height);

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
