#include "kit/print_document.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "kit/app.h"
#include "kit/internal/qtext.h"
#include "kit/internal/fonts.h"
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
  // The last cell font asked for, made once: a report changes pitch rarely.
  CellFont cell_font;
  QFont cell_qfont;
  double cell_scale = 1;
  double cell_ascent = 0;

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

QPageSize page_size(const PageSetup& page) {
  switch (page.paper) {
    case PageSetup::Paper::Letter: return QPageSize(QPageSize::Letter);
    case PageSetup::Paper::Legal: return QPageSize(QPageSize::Legal);
    case PageSetup::Paper::A4: break;
  }
  return QPageSize(QPageSize::A4);
}

QPageLayout::Orientation orientation(const PageSetup& page) {
  return page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Pages on a paged device (a PDF writer, a printer): the painter opens on
// the first page, and every later page is a new page of the device.
class PagedDocument : public PrintDocumentImpl {
 public:
  void begin_page() override {
    if (!painter) {
      painter.emplace(device());
      if (!painter->isActive()) failed = true;  // the file cannot be written, the printer refused
    } else {
      device()->newPage();
    }
  }
  bool finish() override {
    if (!painter && blank_page_when_empty) current();
    painter.reset();
    return !failed;
  }
  virtual QPagedPaintDevice* device() = 0;
  bool blank_page_when_empty = false;
  bool failed = false;
};

class PdfDocument : public PagedDocument {
 public:
  PdfDocument(const std::string& file, int d, const PageSetup& page)
      : writer(QString::fromStdString(xb::cp1252_to_utf8(file))) {
    dpi = d;
    blank_page_when_empty = true;  // a PDF file holds at least one page
    writer.setResolution(d);
    writer.setPageLayout(QPageLayout(page_size(page), orientation(page), QMarginsF(0, 0, 0, 0)));
    const QRect r = writer.pageLayout().paintRectPixels(d);
    width = r.width();
    height = r.height();
  }
  QPagedPaintDevice* device() override { return &writer; }
  QPdfWriter writer;
};

// Nothing drawn, nothing printed: an empty job wastes no paper.
class PrinterDocument : public PagedDocument {
 public:
  PrinterDocument(const QPrinterInfo& info, const PageSetup& page) : printer(info, QPrinter::HighResolution) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(page_size(page), orientation(page), QMarginsF(0, 0, 0, 0)));
    dpi = printer.resolution();
    const QRect r = printer.pageLayout().fullRectPixels(dpi);
    width = r.width();
    height = r.height();
  }
  QPagedPaintDevice* device() override { return &printer; }
  QPrinter printer;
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
  return pdf(file, PageSetup{}, dpi);
}

std::unique_ptr<PrintDocument> PrintDocument::pdf(const std::string& file, const PageSetup& page, int dpi) {
  ensure_app();
  return std::unique_ptr<PrintDocument>(new PrintDocument(std::make_unique<detail::PdfDocument>(file, dpi, page)));
}

std::unique_ptr<PrintDocument> PrintDocument::image(const PageSetup& page, int dpi) {
  ensure_app();
  const QSizeF in = detail::page_size(page).size(QPageSize::Inch);
  const int w = static_cast<int>(std::lround(in.width() * dpi));
  const int h = static_cast<int>(std::lround(in.height() * dpi));
  return page.landscape ? image(h, w, dpi) : image(w, h, dpi);
}

std::unique_ptr<PrintDocument> PrintDocument::printer(const std::string& name, const PageSetup& page) {
  ensure_app();
  const QPrinterInfo info = QPrinterInfo::printerInfo(detail::q(name));
  if (name.empty() || info.isNull()) return nullptr;
  return std::unique_ptr<PrintDocument>(new PrintDocument(std::make_unique<detail::PrinterDocument>(info, page)));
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

bool PrintDocument::cell_text(int x, int y, const std::string& text, const CellFont& font, Color c) {
  if (impl_->done) return false;
  QPainter& p = impl_->current();
  detail::PrintDocumentImpl& d = *impl_;
  if (!(d.cell_font == font) || d.cell_qfont.family().isEmpty()) {
    const int height = font.cell_height > 0 ? font.cell_height : 1;
    QFont f = detail::make_font(font.face, height, font.bold);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setKerning(false);
    QFontMetricsF m(f, p.device());
    if (m.height() > height) {
      f.setPixelSize(std::max(1, static_cast<int>(height * height / m.height())));
      m = QFontMetricsF(f, p.device());
    }
    const double advance = m.horizontalAdvance(QLatin1Char('M'));
    d.cell_scale = advance > 0 && font.cell_width > 0 ? font.cell_width / advance : 1;
    d.cell_ascent = m.ascent();
    d.cell_qfont = f;
    d.cell_font = font;
  }
  p.save();
  p.setFont(d.cell_qfont);
  p.setPen(detail::qcolor(c));
  p.translate(x, y);
  p.scale(d.cell_scale, 1);
  p.drawText(QPointF(0, d.cell_ascent), detail::q(text));
  p.restore();
  return true;
}

bool PrintDocument::image_file(int x, int y, int w, int h, const std::string& file) {
  if (impl_->done) return false;
  const QPixmap pm = detail::load_image(file);
  if (pm.isNull()) return false;
  impl_->current().drawPixmap(QRect(x, y, w, h), pm);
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
