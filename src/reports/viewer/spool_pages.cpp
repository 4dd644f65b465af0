#include "reports/viewer/spool_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "reports/viewer/box_chars.h"
#include "ui/oem.h"
#include "xbase/memvars.h"

namespace viewer {

namespace {

constexpr double kSideMarginCm = 0.62;
constexpr double kTopMarginCm = 0.5;
constexpr int kMaxMargin = 33;
constexpr double kDefaultSpacing = 36;

// The number in the last "CHR(n)" of a code's text, or -1.
int last_chr_number(const std::string& code_text) {
  const size_t at = code_text.rfind("CHR(");
  if (at == std::string::npos) return -1;
  return std::atoi(code_text.c_str() + at + 4);
}

xb::Value member(const xb::Value& obj, const std::string& name) {
  xb::Value r;
  xb::Args none;
  if (obj.is_object() && obj.o()) obj.o()->send(name, none, r);
  return r;
}

int dots(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

SpoolLayout layout_for_width(int width) {
  SpoolLayout l;
  l.width = width;
  if (width <= 160) {
    l.page = {kit::PageSetup::Paper::Letter, false};
    l.lines_per_page = 60;
  } else {
    l.page = {kit::PageSetup::Paper::Legal, true};
    l.lines_per_page = 62;
  }
  return l;
}

PageBitmap page_bitmap() {
  const xb::Value o = xb::get_var("OINFBMP");
  PageBitmap b;
  const xb::Value used = member(o, "LUSABMP");
  const xb::Value file = member(o, "CELBMP");
  b.used = used.is_logical() && used.l() && file.is_str() && !file.s().empty();
  if (file.is_str()) b.file = file.s();
  auto num = [&](const char* name) {
    const xb::Value v = member(o, name);
    return v.is_num() ? v.n() : 0.0;
  };
  b.row = num("NROWBMP");
  b.col = num("NCOLBMP");
  b.width = num("NWIDBMP");
  b.height = num("NHEIBMP");
  return b;
}

void reset_page_bitmap() {
  const xb::Value o = xb::get_var("OINFBMP");
  if (!o.is_object() || !o.o()) return;
  const std::pair<const char*, xb::Value> defaults[] = {
      {"_LUSABMP", xb::Value::logical(false)}, {"_CELBMP", xb::Value::logical(false)},
      {"_NROWBMP", xb::Value::integer(0)},     {"_NCOLBMP", xb::Value::integer(0)},
      {"_NWIDBMP", xb::Value::integer(0)},     {"_NHEIBMP", xb::Value::integer(0)}};
  for (const auto& [name, value] : defaults) {
    xb::Args a{value};
    xb::Value r;
    o.o()->send(name, a, r);
  }
}

SpoolPrinter::SpoolPrinter(kit::PrintDocument& doc, SpoolLayout layout, std::vector<PrinterCode> codes,
                           PageBitmap bitmap, int only_page)
    : doc_(doc), layout_(layout), codes_(std::move(codes)), bitmap_(std::move(bitmap)), only_page_(only_page) {
  left_ = doc_.cm_to_dots(kSideMarginCm);
  top_ = doc_.cm_to_dots(kTopMarginCm);
  area_w_ = doc_.page_width() - 2 * left_;
  area_h_ = doc_.page_height() - 2 * top_;
  line_ = area_h_ / std::max(1, layout_.lines_per_page);
  pen_ = std::max(1, doc_.dpi() / 100);
}

double SpoolPrinter::cell_width() const {
  return fit_ * area_w_ / pitch_.chars_per_line(layout_.page.landscape, layout_.width);
}

void SpoolPrinter::move_pen(double width) {
  x_ += width;
  widest_ = std::max(widest_, x_);
}

kit::CellFont SpoolPrinter::font() const {
  kit::CellFont f;
  f.cell_height = std::max(1, dots(line_));
  f.cell_width = cell_width();
  f.bold = pitch_.bold;
  f.italic = pitch_.italic;
  f.underline = pitch_.underline;
  return f;
}

bool SpoolPrinter::print_file(const std::string& path, std::string& error) {
  // A first reading that draws nothing (no page is ever the one drawn)
  // finds the widest line at the report's own pitch.
  SpoolPrinter measure(doc_, layout_, codes_, {}, -1);
  if (!measure.read_file(path, error)) return false;
  fit_ = measure.widest_ > area_w_ + 0.5 ? area_w_ / measure.widest_ : 1;
  return read_file(path, error);
}

bool SpoolPrinter::read_file(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "No se puede abrir el archivo " + path;
    return false;
  }
  std::string buf;
  size_t from = 0;
  char block[4096];
  bool more = true;
  while (more) {
    in.read(block, sizeof block);
    const std::streamsize got = in.gcount();
    more = got > 0;
    if (from > 0) {
      buf.erase(0, from);
      from = 0;
    }
    buf.append(block, static_cast<size_t>(got));
    for (;;) {
      const std::string_view rest(buf.data() + from, buf.size() - from);
      const size_t n = SALTOS(rest, layout_.width + margin_);
      if (n == 0) break;
      print_line(rest.substr(0, n));
      from += n;
    }
  }
  if (in.bad()) {
    error = "Error al leer el archivo " + path;
    return false;
  }
  if (from < buf.size()) print_line(std::string_view(buf).substr(from));
  return true;
}

void SpoolPrinter::print_line(std::string_view raw) {
  std::string line = LIMPIA(raw);
  bool form_feed = false;
  if (!line.empty() && line.back() == '\f') {
    form_feed = true;
    line.pop_back();
  } else if (!line.empty() && line.back() == '\n') {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  x_ = margin_ * cell_width();
  bool had_text = false;
  const std::vector<Segment> segments = UNEACONT(decode_line(line, codes_));
  dos_ = ui::is_oem(text_only(segments));
  for (const Segment& s : segments) {
    switch (s.kind) {
      case Segment::Kind::Text:
        text(s.text);
        had_text = true;
        break;
      case Segment::Kind::LineEnd:
        advance();
        x_ = margin_ * cell_width();
        had_text = false;
        break;
      case Segment::Kind::Code:
        if (s.type == "FNT" || s.type == "AT1" || s.type == "AT0") {
          set_font(s.bytes);
        } else if (s.type == "CNT") {
          if (s.bytes.find('\f') != std::string::npos) end_page();
        } else if (s.type == "MRI") {
          margin_ = std::clamp(last_chr_number(s.text), 0, kMaxMargin);
          if (!had_text) x_ = margin_ * cell_width();
        } else if (s.type == "VSP") {
          const int n = last_chr_number(s.text);
          spacing_ = s.bytes.find("\x1B" "2") != std::string::npos || n <= 0 ? kDefaultSpacing : n;
        }
        break;
    }
  }
  if (form_feed) end_page();
  else advance();
}

double SpoolPrinter::set_font(std::string_view code_bytes) {
  pitch_.apply(code_bytes);
  return pitch_.chars_per_line(layout_.page.landscape, layout_.width);
}

void SpoolPrinter::advance() { y_ += line_ * spacing_ / kDefaultSpacing; }

void SpoolPrinter::ensure_page() {
  if (y_ > 0.5 && y_ + line_ > area_h_ + 0.5) end_page();  // the row would pass the bottom
  if (page_open_) return;
  page_open_ = true;
  if (drawing()) put_bitmap();
}

void SpoolPrinter::end_page() {
  if (page_open_) {
    if (drawing()) doc_.end_page();
    ++page_;
    page_open_ = false;
  }
  y_ = 0;
}

void SpoolPrinter::text(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 32) shown += c;
  if (shown.empty()) return;
  ensure_page();
  if (HAYLINEAS(shown, dos_)) {
    box_text(shown);
    return;
  }
  if (dos_) shown = ui::oem_to_ansi_bytes(shown);
  if (drawing()) doc_.cell_text(dots(left_ + x_), dots(top_ + y_), shown, font(), kit::rgb(0, 0, 0));
  if (on_text) on_text({page_, left_ + x_, top_ + y_, pitch_.chars_per_line(layout_.page.landscape, layout_.width), shown});
  move_pen(cell_width() * static_cast<double>(shown.size()));
}

void SpoolPrinter::box_text(std::string_view text) {
  ensure_page();
  size_t run = 0;  // start of the plain text not yet drawn
  auto flush = [&](size_t end) {
    if (end <= run) return;
    const std::string_view written = text.substr(run, end - run);
    const std::string part = dos_ ? ui::oem_to_ansi_bytes(written) : std::string(written);
    if (drawing()) doc_.cell_text(dots(left_ + x_), dots(top_ + y_), part, font(), kit::rgb(0, 0, 0));
    if (on_text) on_text({page_, left_ + x_, top_ + y_, pitch_.chars_per_line(layout_.page.landscape, layout_.width), part});
    move_pen(cell_width() * static_cast<double>(part.size()));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (!is_box_at(text, i, dos_)) continue;
    flush(i);
    box_char(static_cast<unsigned char>(text[i]));
    move_pen(cell_width());
    run = i + 1;
  }
  flush(text.size());
}

void SpoolPrinter::box_char(unsigned char c) {
  const unsigned arms = box_arms(c);
  if (!arms) return;
  ensure_page();
  if (!drawing()) return;
  const double x0 = left_ + x_, x1 = x0 + cell_width();
  const double y0 = top_ + y_, y1 = y0 + line_ * spacing_ / kDefaultSpacing;
  const int cx = dots((x0 + x1) / 2), cy = dots((y0 + y1) / 2);
  const kit::Color ink = kit::rgb(0, 0, 0);
  if (arms & kArmDouble) {
    const int gap = std::max(pen_ + 1, doc_.cm_to_dots(0.04));
    doc_.line(dots(x0), cy - gap, dots(x1), cy - gap, ink, pen_);
    doc_.line(dots(x0), cy + gap, dots(x1), cy + gap, ink, pen_);
    return;
  }
  if (arms & kArmLeft) doc_.line(dots(x0), cy, cx, cy, ink, pen_);
  if (arms & kArmRight) doc_.line(cx, cy, dots(x1), cy, ink, pen_);
  if (arms & kArmUp) doc_.line(cx, dots(y0), cx, cy, ink, pen_);
  if (arms & kArmDown) doc_.line(cx, cy, cx, dots(y1), ink, pen_);
}

void SpoolPrinter::put_bitmap() {
  if (!bitmap_.used || !page_open_ || !drawing()) return;
  doc_.image_file(doc_.cm_to_dots(bitmap_.col), doc_.cm_to_dots(bitmap_.row), doc_.cm_to_dots(bitmap_.width),
                  doc_.cm_to_dots(bitmap_.height), bitmap_.file);
}

}  // namespace viewer
