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

// The paper and orientation of a document's pages.
struct PageSetup {
  enum class Paper { A4, Letter, Legal };
  Paper paper = Paper::A4;
  bool landscape = false;
};

// A monospaced face drawn in fixed character cells, as a text printer
// prints: every character takes exactly `cell_width` dots whatever the
// face's own advance, so the columns of a report line up at any pitch. The
// face is sized so that its ascent and descent fill `cell_height` dots.
struct CellFont {
  std::string face = "Courier New";
  int cell_height = 0;
  double cell_width = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const CellFont&) const = default;
};

class PrintDocument {
 public:
  // A4 portrait pages written to `file` at `dpi` dots per inch.
  static std::unique_ptr<PrintDocument> pdf(const std::string& file, int dpi = 300);
  // Pages of width x height dots kept as images, white to start with.
  static std::unique_ptr<PrintDocument> image(int width, int height, int dpi);
  // Pages of the given paper, to a PDF file or kept as images.
  static std::unique_ptr<PrintDocument> pdf(const std::string& file, const PageSetup& page, int dpi = 300);
  static std::unique_ptr<PrintDocument> image(const PageSetup& page, int dpi);
  // Pages printed on this machine's printer `name` (printers.h) at its own
  // resolution; nullptr when the machine has no such printer. The job is
  // handed to the printer when the document finishes.
  static std::unique_ptr<PrintDocument> printer(const std::string& name, const PageSetup& page);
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
  // `text` in character cells from (x, y), y the top of the cells; false
  // once the document is finished.
  bool cell_text(int x, int y, const std::string& text, const CellFont& font, Color c);
  // An image file scaled into w x h dots; false when it cannot be read.
  bool image_file(int x, int y, int w, int h, const std::string& file);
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
