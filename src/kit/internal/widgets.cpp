#include "kit/internal/widgets.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <filesystem>

#include "kit/app.h"
#include "kit/internal/fonts.h"
#include "kit/internal/qtext.h"

namespace kit::detail {

QColor qcolor(Color c) { return QColor(c.r, c.g, c.b); }

void set_enabled_color(QPalette& pal, QPalette::ColorRole role, const QColor& color) {
  pal.setColor(QPalette::Active, role, color);
  pal.setColor(QPalette::Inactive, role, color);
}

QPixmap load_image(const std::string& file) {
  if (file.empty()) return {};
  namespace fs = std::filesystem;
  const fs::path folder = program_folder().empty() ? fs::path(".") : fs::path(program_folder());
  const std::string utf8 = xb::cp1252_to_utf8(file);
  std::vector<fs::path> tries;
  fs::path given(utf8);
  tries.push_back(given.is_absolute() ? given : folder / given);
  if (!given.has_extension())
    for (const char* ext : {".bmp", ".png", ".ico", ".jpg", ".BMP", ".PNG"})
      tries.push_back(folder / (utf8 + ext));
  for (const auto& p : tries) {
    std::error_code ec;
    if (fs::exists(p, ec)) {
      QPixmap pm(QString::fromStdString(p.string()));
      if (!pm.isNull()) return pm;
    }
  }
  return {};
}

void SayLabel::paintEvent(QPaintEvent* e) {
  if (!raised && !shaded) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  p.setFont(font());
  const QRect r = contentsRect();
  const int flags = static_cast<int>(alignment()) | Qt::TextWordWrap;
  const QPalette& pal = palette();
  if (raised) {
    p.setPen(pal.color(QPalette::Light));
    p.drawText(r.translated(-1, -1), flags, text());
    p.setPen(pal.color(QPalette::Dark));
    p.drawText(r.translated(1, 1), flags, text());
  } else {
    p.setPen(pal.color(QPalette::Dark));
    p.drawText(r.translated(2, 2), flags, text());
  }
  p.setPen(pal.color(QPalette::WindowText));
  p.drawText(r, flags, text());
}

int meter_percent(double value, double total) {
  if (total <= 0) total = 1;
  value = std::clamp(value, 0.0, total);
  return static_cast<int>(value * 100.0 / total);
}

void MeterWidget::set_value(double v) {
  value = v;
  // Repaint only when the whole percentage changes: a loop that sets the
  // meter on every record costs nothing between steps.
  if (meter_percent(value, total) != drawn_percent) {
    update();
    repaint();
  }
}

void MeterWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int pct = meter_percent(value, total);
  drawn_percent = pct;
  const QRect all = rect();
  p.fillRect(all, palette().color(QPalette::Base));
  QRect filled = all;
  if (vertical) {
    int h = all.height() * pct / 100;
    filled.setTop(all.bottom() - h + 1);
  } else {
    filled.setWidth(all.width() * pct / 100);
  }
  if (pct > 0) {
    QLinearGradient g(0, 0, vertical ? all.width() : 0, vertical ? 0 : all.height());
    g.setColorAt(0, qcolor(start));
    if (gradient_kind == 2) {
      g.setColorAt(0.5, qcolor(end));
      g.setColorAt(1, qcolor(start));
    } else {
      g.setColorAt(1, qcolor(end));
    }
    p.fillRect(filled, g);
  }
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(all.adjusted(0, 0, -1, -1));
  std::string label = caption;
  if (!label.empty() && show_percent) label += " ";
  if (show_percent) label += std::to_string(pct) + "%";
  if (!label.empty()) {
    p.setPen(pct >= 50 && !vertical ? Qt::white : Qt::black);
    p.setFont(font());
    p.drawText(all, Qt::AlignCenter, q(label));
  }
}

QtPainter::QtPainter(QWidget* w) : own_(std::in_place, w), p_(*own_), w_(w->width()), h_(w->height()) {
  p_.setFont(w->font());
}
QtPainter::QtPainter(QPainter& p, int width, int height) : p_(p), w_(width), h_(height) {}
int QtPainter::width() const { return w_; }
int QtPainter::height() const { return h_; }
void QtPainter::fill(int x, int y, int w, int h, Color c) { p_.fillRect(x, y, w, h, qcolor(c)); }
void QtPainter::gradient(int x, int y, int w, int h, Color a, Color b, bool horizontal) {
  QLinearGradient g(x, y, horizontal ? x + w : x, horizontal ? y : y + h);
  g.setColorAt(0, qcolor(a));
  g.setColorAt(1, qcolor(b));
  p_.fillRect(x, y, w, h, g);
}
void QtPainter::line(int x1, int y1, int x2, int y2, Color c, int pen) {
  p_.setPen(QPen(qcolor(c), pen));
  p_.drawLine(x1, y1, x2, y2);
}
void QtPainter::rect(int x, int y, int w, int h, Color c, int pen) {
  p_.setPen(QPen(qcolor(c), pen));
  p_.setBrush(Qt::NoBrush);
  p_.drawRect(x, y, w - 1, h - 1);
}
void QtPainter::set_font(const std::string& face, int height, bool bold) {
  p_.setFont(make_font(face, height, bold));
}
void QtPainter::text(int x, int y, const std::string& t, Color c) {
  p_.setPen(qcolor(c));
  p_.drawText(x, y + p_.fontMetrics().ascent(), q(t));
}
int QtPainter::text_width(const std::string& t) const { return p_.fontMetrics().horizontalAdvance(q(t)); }
int QtPainter::text_height() const { return p_.fontMetrics().height(); }
void QtPainter::image(int x, int y, const std::string& file) {
  QPixmap pm = load_image(file);
  if (!pm.isNull()) p_.drawPixmap(x, y, pm);
}

void QtPainter::pixels(int x, int y, const PixelImage& img) {
  if (img.empty()) return;
  QImage q(img.w, img.h, QImage::Format_RGB32);
  for (int j = 0; j < img.h; ++j)
    for (int i = 0; i < img.w; ++i) {
      const Color c = img.at(i, j);
      q.setPixel(i, j, qRgb(c.r, c.g, c.b));
    }
  p_.drawImage(x, y, q);
}
void QtPainter::dot(int x, int y, Color c) {
  p_.setPen(qcolor(c));
  p_.drawPoint(x, y);
}

std::unique_ptr<Painter> painter_on(QPainter& p, int width, int height) {
  return std::make_unique<QtPainter>(p, width, height);
}

void CanvasWidget::paintEvent(QPaintEvent*) {
  if (!paint) return;
  QtPainter painter(this);
  paint(painter);
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  if (click) click(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

}  // namespace kit::detail
