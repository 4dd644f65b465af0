// The pages of a spooled text report, drawn on a kit PrintDocument (a
// printer, a PDF file, page images) as its text printer would print them.
//
// Page set-up comes from the report width: up to 160 characters portrait
// Letter with 60 lines a page, wider landscape Legal with 62. The printable
// area lies 0.62 cm inside the left and right edges and 0.5 cm inside the
// top and bottom; its width holds the pitch's characters per line (pitch.h)
// and its height the lines of a page at the default spacing (36/216 inch
// on the printer; another spacing n scales the line by n/36).
//
// A line of the file ends at a line feed (CR LF or LF: the next row), a
// form feed (the page ends) or after width + 4 bytes (the rest goes on the
// next row). Within the line the printer codes become segments
// (printer_codes.h): pitch and attribute codes choose the font, a margin
// code ("MRI", the number in its last CHR( ), at most 33) moves the left
// edge by that many characters, a spacing code ("VSP": ESC "2" the default,
// otherwise the number in its last CHR( )) sets the line spacing, a control
// holding CHR(12) ends the page, page-length codes are ignored. Texts are
// drawn in character cells of the current pitch, each after the previous
// one; box characters (box_chars.h) are drawn as lines through their cells,
// so frames join across cells and rows; other control bytes are not drawn.
// A line written in code page 850 (one of its bytes is an accented letter
// there, ui::is_oem) is drawn converted to the program's code page, so
// "A\xA4o" prints "Año"; any other line is drawn as written.
//
// A report wider than its pitch holds (a 144-column ledger without a
// compressed-print code, or with one that gives 137 characters) is not cut
// at the page's right edge: a first reading of the file finds its widest
// line, and when that passes the printable width every cell (and margin) is
// narrowed by the same factor, so the columns stay aligned and the widest
// line just fits. A report that fits is drawn as its pitch says.
//
// A page begins with its first drawing, so a form feed at the end of the
// file (or two in a row) never makes an empty page; a row that would pass
// the bottom of the page starts a new page, so no line is ever lost off the
// paper. The page bitmap of OINFBMP is drawn on every page.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/print_document.h"
#include "reports/viewer/pitch.h"
#include "reports/viewer/printer_codes.h"

namespace viewer {

struct SpoolLayout {
  kit::PageSetup page;
  int lines_per_page = 60;
  int width = 80;  // report width in characters
};

// The set-up for a report `width` characters wide.
SpoolLayout layout_for_width(int width);

// The bitmap drawn on every page (OINFBMP: lUsaBmp, cElBmp, nRowBmp,
// nColBmp, nWidBmp, nHeiBmp), its place and size in centimetres from the
// page's top-left corner.
struct PageBitmap {
  bool used = false;
  std::string file;
  double row = 0, col = 0, width = 0, height = 0;
};
PageBitmap page_bitmap();
// Back to no bitmap, as every printing leaves it.
void reset_page_bitmap();

// A text drawn, as a test or a caller sees it.
struct PlacedText {
  int page = 0;
  double x = 0, y = 0;  // dots from the page's top-left corner
  double chars_per_line = 0;
  std::string text;
};

// One printing of a spool file. The pitch, margin, spacing and row live in
// it for the whole run and start as pica, margin 0, spacing 36, row 0.
class SpoolPrinter {
 public:
  // Draws on `doc`. With `only_page` > 0 only that page is drawn (the
  // others are read and counted), for a preview that shows one page.
  SpoolPrinter(kit::PrintDocument& doc, SpoolLayout layout, std::vector<PrinterCode> codes,
               PageBitmap bitmap = {}, int only_page = 0);

  // Reads the whole file and draws it, narrowed to fit its widest line;
  // false with `error` (Spanish) when the file cannot be read.
  bool print_file(const std::string& path, std::string& error);
  // PONEWIND: one line of the file with its break, if any.
  void print_line(std::string_view raw);
  // PONELAFONT: applies a pitch or attribute code; the characters per line.
  double set_font(std::string_view code_bytes);
  // PINTA1: text that holds box characters, one cell at a time.
  void box_text(std::string_view text);
  // PINTALINEA: the lines of one box character in the cell at the pen.
  void box_char(unsigned char c);
  // PONEBMP: the page bitmap on the current page.
  void put_bitmap();

  // Pages begun so far (the one in progress included).
  int pages() const { return page_open_ ? page_ : page_ - 1; }
  const Pitch& pitch() const { return pitch_; }
  // The factor the cells are narrowed by (1: the report fits its pitch).
  double fit() const { return fit_; }
  // Every text drawn is also told here when set.
  std::function<void(const PlacedText&)> on_text;

 private:
  bool drawing() const { return only_page_ == 0 || only_page_ == page_; }
  bool read_file(const std::string& path, std::string& error);
  void move_pen(double width);  // the pen moves right; the widest line is noted
  void ensure_page();
  void end_page();
  void advance();
  void text(std::string_view bytes);
  double cell_width() const;
  kit::CellFont font() const;

  kit::PrintDocument& doc_;
  SpoolLayout layout_;
  std::vector<PrinterCode> codes_;
  PageBitmap bitmap_;
  int only_page_;
  Pitch pitch_;
  double left_ = 0, top_ = 0, area_w_ = 0, area_h_ = 0;
  double line_ = 0;     // height of a line at the default spacing
  double spacing_ = 36; // in 1/216 inch
  int margin_ = 0;      // columns
  double x_ = 0;        // where the next text goes, from the left edge of the area
  double y_ = 0;        // top of the current row, from the top of the area
  int page_ = 1;
  bool page_open_ = false;
  int pen_ = 1;
  bool dos_ = false;    // the current line is in code page 850
  double fit_ = 1;      // cells narrowed so the widest line fits
  double widest_ = 0;   // right edge of the widest line drawn, from the area's left
};

}  // namespace viewer
