// PrintDocument: a graphic document of pages for print forms and reports,
// drawn in device units (dots) from the page's top-left corner. Its pages go
// to a PDF file (the file form a viewer or a test reads) or stay as images
// in memory (checked pixel by pixel, saved as PNG).
//
// A page opens on the first drawing after start or after end_page();
// finish() closes the document (a PDF is complete only then; the destructor
// finishes too). Positions in centimetres turn into dots by the document's
// resolution: dots = centimetres * dots per inch / 2.54, rounded. Texts are
// CP1252. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "kit/color.h"

namespace kit {

class Painter;

namespace detail {
class PrintDocumentImpl;
}

class PrintDocument {
 public:
  // A4 portrait pages written to `file` at `dpi` dots per inch.
  static std::unique_ptr<PrintDocument> pdf(const std::string& file, int dpi = 300);
  // Pages of width x height dots kept as images, white to start with.
  static std::unique_ptr<PrintDocument> image(int width, int height, int dpi);
  ~PrintDocument();

  int dpi() const;
  int page_width() const;   // dots
  int page_height() const;
  int cm_to_dots(double cm) const;

  void end_page();           // the next drawing starts a new page
  bool finish();             // false when the file could not be written
  int pages() const;         // pages begun so far

  // Drawing on the current page. Pens are `pen_width` dots wide (at least 1).
  // A finished document takes no more drawing (false): its file is whole.
  bool line(int x1, int y1, int x2, int y2, Color c, int pen_width = 1);
  bool rect(int x, int y, int w, int h, Color c, int pen_width = 1);
  // A rectangle with rounded corners whose ellipses are corner_w x corner_h.
  bool round_rect(int x, int y, int w, int h, int corner_w, int corner_h, Color c, int pen_width = 1);
  bool finished() const;
  // Everything else a Painter offers (texts, fills, images); not to be
  // used once the document is finished.
  Painter& painter();

  // Image documents: page n (from 1) as a PNG file; the colour of a dot.
  bool save_png(int page, const std::string& file) const;
  Color pixel(int page, int x, int y) const;

 private:
  explicit PrintDocument(std::unique_ptr<detail::PrintDocumentImpl> impl);
  std::unique_ptr<detail::PrintDocumentImpl> impl_;
};

}  // namespace kit
