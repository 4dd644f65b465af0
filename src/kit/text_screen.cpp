#include "kit/text_screen.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "kit/app.h"
#include "kit/internal/qtext.h"

namespace kit {

namespace {

// The 16 colours of a text screen: N B G BG R RB GR W, then the bright ones.
const QColor kPalette[16] = {
    QColor(0, 0, 0),       QColor(0, 0, 170),     QColor(0, 170, 0),     QColor(0, 170, 170),
    QColor(170, 0, 0),     QColor(170, 0, 170),   QColor(170, 85, 0),    QColor(170, 170, 170),
    QColor(85, 85, 85),    QColor(85, 85, 255),   QColor(85, 255, 85),   QColor(85, 255, 255),
    QColor(255, 85, 85),   QColor(255, 85, 255),  QColor(255, 255, 85),  QColor(255, 255, 255)};

bool parse_one(std::string_view s, uint8_t& out) {
  std::string letters;
  bool bright = false;
  for (char c : s) {
    if (c == '+' || c == '*') bright = true;
    else if (c != ' ') letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  static const char* const names[] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  for (int i = 0; i < 8; ++i) {
    if (letters == names[i] || (i == 3 && letters == "GB") || (i == 5 && letters == "BR") ||
        (i == 6 && letters == "RG")) {
      out = static_cast<uint8_t>(i + (bright ? 8 : 0));
      return true;
    }
  }
  return false;
}

QFont screen_font() {
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(16);
  return f;
}

void paint_cells(QPainter& p, const std::vector<TextCell>& cells, int cw, int ch, int ascent) {
  for (int r = 0; r < TextScreen::kRows; ++r)
    for (int c = 0; c < TextScreen::kCols; ++c) {
      const TextCell& cell = cells[static_cast<size_t>(r * TextScreen::kCols + c)];
      p.fillRect(c * cw, r * ch, cw, ch, kPalette[cell.color.back & 15]);
      if (cell.ch == U' ') continue;
      if (cell.ch == U'\u2588') {  // a full block fills its cell, with no gap between glyphs
        p.fillRect(c * cw, r * ch, cw, ch, kPalette[cell.color.fore & 15]);
        continue;
      }
      p.setPen(kPalette[cell.color.fore & 15]);
      const char32_t one[1] = {cell.ch};
      p.drawText(c * cw, r * ch + ascent, QString::fromUcs4(one, 1));
    }
}

}  // namespace

TextColor parse_text_color(std::string_view colours, int index) {
  size_t start = 0;
  for (int i = 0; i < index && start != std::string_view::npos; ++i) {
    start = colours.find(',', start);
    if (start != std::string_view::npos) ++start;
  }
  TextColor c;
  if (start == std::string_view::npos) return c;
  std::string_view pair = colours.substr(start, colours.find(',', start) - start);
  const size_t slash = pair.find('/');
  uint8_t fore = 7, back = 0;
  if (!parse_one(pair.substr(0, slash), fore)) return c;
  if (slash != std::string_view::npos && !parse_one(pair.substr(slash + 1), back)) return c;
  return TextColor{fore, back};
}

struct TextScreen::Window : QWidget {
  explicit Window(const TextScreen& s) : screen(s) {
    const QFontMetrics m(screen_font());
    cw = m.horizontalAdvance(QLatin1Char('M'));
    ch = m.height();
    ascent = m.ascent();
    setFixedSize(cw * kCols, ch * kRows);
    setWindowTitle(detail::q("Pantalla"));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(screen_font());
    paint_cells(p, screen.cells_, cw, ch, ascent);
  }
  const TextScreen& screen;
  int cw = 10, ch = 19, ascent = 15;
};

TextScreen::TextScreen() : cells_(static_cast<size_t>(kRows * kCols)) {}
TextScreen::~TextScreen() = default;  // the window belongs to the application

void TextScreen::clear(TextColor c) {
  for (auto& cell : cells_) cell = TextCell{U' ', c};
  changed();
}

void TextScreen::write(int row, int col, std::u32string_view text, TextColor c) {
  if (row < 0 || row >= kRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int x = col + static_cast<int>(i);
    if (x < 0) continue;
    if (x >= kCols) break;
    cells_[static_cast<size_t>(row * kCols + x)] = TextCell{text[i], c};
  }
  changed();
}

void TextScreen::write_text(int row, int col, std::string_view cp1252, TextColor c) {
  write(row, col, detail::q(cp1252).toStdU32String(), c);
}

void TextScreen::fill(int top, int left, int bottom, int right, char32_t ch, TextColor c) {
  for (int r = std::max(top, 0); r <= std::min(bottom, kRows - 1); ++r)
    for (int x = std::max(left, 0); x <= std::min(right, kCols - 1); ++x)
      cells_[static_cast<size_t>(r * kCols + x)] = TextCell{ch, c};
  changed();
}

void TextScreen::frame(int top, int left, int bottom, int right, bool double_line, TextColor c) {
  const char32_t* g = double_line ? U"╔╗╚╝═║" : U"┌┐└┘─│";
  for (int x = left + 1; x < right; ++x) {
    write(top, x, std::u32string(1, g[4]), c);
    write(bottom, x, std::u32string(1, g[4]), c);
  }
  for (int r = top + 1; r < bottom; ++r) {
    write(r, left, std::u32string(1, g[5]), c);
    write(r, right, std::u32string(1, g[5]), c);
  }
  write(top, left, std::u32string(1, g[0]), c);
  write(top, right, std::u32string(1, g[1]), c);
  write(bottom, left, std::u32string(1, g[2]), c);
  write(bottom, right, std::u32string(1, g[3]), c);
}

TextScreen::Region TextScreen::save(int top, int left, int bottom, int right) const {
  Region r{std::max(top, 0), std::max(left, 0), std::min(bottom, kRows - 1), std::min(right, kCols - 1), {}};
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) r.cells.push_back(cells_[static_cast<size_t>(y * kCols + x)]);
  return r;
}

void TextScreen::restore(const Region& r) {
  size_t i = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right && i < r.cells.size(); ++x) cells_[static_cast<size_t>(y * kCols + x)] = r.cells[i++];
  changed();
}

const TextCell& TextScreen::cell(int row, int col) const {
  static const TextCell outside;
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return outside;
  return cells_[static_cast<size_t>(row * kCols + col)];
}

std::string TextScreen::row_utf8(int row) const {
  std::u32string chars;
  for (int x = 0; x < kCols; ++x) chars += cell(row, x).ch;
  return QString::fromStdU32String(chars).toStdString();
}

void TextScreen::show() {
  ensure_app();
  if (!window_) window_ = new Window(*this);
  window_->show();
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) window_->raise();
  process_events();
}

void TextScreen::changed() {
  if (window_) window_->update();
}

bool TextScreen::save_png(const std::string& file) const {
  ensure_app();
  const QFont font = screen_font();
  const QFontMetrics m(font);
  const int cw = m.horizontalAdvance(QLatin1Char('M')), ch = m.height();
  QImage img(cw * kCols, ch * kRows, QImage::Format_RGB32);
  QPainter p(&img);
  p.setFont(font);
  paint_cells(p, cells_, cw, ch, m.ascent());
  p.end();
  return img.save(QString::fromStdString(file), "PNG");
}

TextScreen& text_screen() {
  static TextScreen* screen = new TextScreen;  // lives as long as the application
  return *screen;
}

}  // namespace kit
