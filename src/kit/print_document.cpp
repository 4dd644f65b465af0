#include "kit/print_document.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <optional>
#include <vector>

#include "kit/app.h"
#include "kit/internal/qtext.h"
#include "kit/internal/widgets.h"
#include "kit/painter.h"

namespace kit {

namespace detail {

class PrintDocumentImpl {
 public:
  virtual ~PrintDocumentImpl() = default;
  int dpi = 300;
  int width = 0, height = 0;
  int pages = 0;
  bool page_open = false;
  bool done = false;
  std::optional<QPainter> painter;
  std::unique_ptr<Painter> kit_painter;

  // Starts a page when none is open; returns the painter on it.
  QPainter& current() {
    if (!page_open) {
      begin_page();
      page_open = true;
      ++pages;
      kit_painter = painter_on(*painter, width, height);
    }
    return *painter;
  }
  virtual void begin_page() = 0;
  virtual bool finish() = 0;
};

namespace {

class PdfDocument : public PrintDocumentImpl {
 public:
  PdfDocument(const std::string& file, int d) : writer(QString::fromStdString(xb::cp1252_to_utf8(file))) {
    dpi = d;
    writer.setResolution(d);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const QRect r = writer.pageLayout().paintRectPixels(d);
    width = r.width();
    height = r.height();
  }
  void begin_page() override {
    if (!painter) {
      painter.emplace(&writer);
      if (!painter->isActive()) failed = true;  // the file cannot be written
    } else {
      writer.newPage();
    }
  }
  bool finish() override {
    if (!painter) current();  // an empty document still has one page
    painter.reset();
    return !failed;
  }
  QPdfWriter writer;
  bool failed = false;
};

class ImageDocument : public PrintDocumentImpl {
 public:
  ImageDocument(int w, int h, int d) {
    width = w;
    height = h;
    dpi = d;
  }
  void begin_page() override {
    painter.reset();
    images.emplace_back(width, height, QImage::Format_ARGB32);
    images.back().fill(Qt::white);
    painter.emplace(&images.back());
  }
  bool finish() override {
    painter.reset();
    return true;
  }
  std::vector<QImage> images;
};

QPen pen_of(Color c, int width) {
  QPen pen(qcolor(c));
  pen.setWidth(width < 1 ? 1 : width);
  return pen;
}

}  // namespace
}  // namespace detail

PrintDocument::PrintDocument(std::unique_ptr<detail::PrintDocumentImpl> impl) : impl_(std::move(impl)) {}

PrintDocument::~PrintDocument() {
  if (impl_ && !impl_->done) impl_->finish();
}

std::unique_ptr<PrintDocument> PrintDocument::pdf(const std::string& file, int dpi) {
  ensure_app();
  return std::unique_ptr<PrintDocument>(new PrintDocument(std::make_unique<detail::PdfDocument>(file, dpi)));
}

std::unique_ptr<PrintDocument> PrintDocument::image(int width, int height, int dpi) {
  ensure_app();
  return std::unique_ptr<PrintDocument>(
      new PrintDocument(std::make_unique<detail::ImageDocument>(width, height, dpi)));
}

int PrintDocument::dpi() const { return impl_->dpi; }
int PrintDocument::page_width() const { return impl_->width; }
int PrintDocument::page_height() const { return impl_->height; }
int PrintDocument::cm_to_dots(double cm) const { return static_cast<int>(std::lround(cm * impl_->dpi / 2.54)); }
int PrintDocument::pages() const { return impl_->pages; }

void PrintDocument::end_page() { impl_->page_open = false; }

bool PrintDocument::finish() {
  if (impl_->done) return true;
  impl_->page_open = false;
  impl_->done = true;
  return impl_->finish();
}

bool PrintDocument::finished() const { return impl_->done; }

bool PrintDocument::line(int x1, int y1, int x2, int y2, Color c, int pen_width) {
  if (impl_->done) return false;
  QPainter& p = impl_->current();
  p.setPen(detail::pen_of(c, pen_width));
  p.drawLine(x1, y1, x2, y2);
  return true;
}

bool PrintDocument::rect(int x, int y, int w, int h, Color c, int pen_width) {
  if (impl_->done) return false;
  QPainter& p = impl_->current();
  p.setPen(detail::pen_of(c, pen_width));
  p.setBrush(Qt::NoBrush);
  p.drawRect(x, y, w, h);
  return true;
}

bool PrintDocument::round_rect(int x, int y, int w, int h, int corner_w, int corner_h, Color c, int pen_width) {
  if (impl_->done) return false;
  QPainter& p = impl_->current();
  p.setPen(detail::pen_of(c, pen_width));
  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.drawRoundedRect(QRectF(x, y, w, h), corner_w / 2.0, corner_h / 2.0);
  p.setRenderHint(QPainter::Antialiasing, false);
  return true;
}

Painter& PrintDocument::painter() {
  impl_->current();
  return *impl_->kit_painter;
}

bool PrintDocument::save_png(int page, const std::string& file) const {
  auto* img = dynamic_cast<detail::ImageDocument*>(impl_.get());
  if (!img || page < 1 || page > static_cast<int>(img->images.size())) return false;
  return img->images[page - 1].save(QString::fromStdString(xb::cp1252_to_utf8(file)), "PNG");
}

Color PrintDocument::pixel(int page, int x, int y) const {
  auto* img = dynamic_cast<detail::ImageDocument*>(impl_.get());
  if (!img || page < 1 || page > static_cast<int>(img->images.size())) return rgb(255, 255, 255);
  const QImage& im = img->images[page - 1];
  if (!im.valid(x, y)) return rgb(255, 255, 255);
  const QColor c = im.pixelColor(x, y);
  return rgb(c.red(), c.green(), c.blue());
}

}  // namespace kit
