#include "kit/text_screen.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QCloseEvent>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "kit/app.h"
#include "kit/internal/kit_window.h"
#include "kit/internal/qtext.h"
#include "kit/layout_check.h"
#include "xbase/codepage.h"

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

// The screen's window is a kit window of its own, "PANTALLA", so scenarios
// can picture it, read its rows and check it. It stands beside the other
// windows: it never takes the keyboard or the activation, and keys typed at
// it reach only a routine waiting for a key.
struct TextScreen::Window : QWidget, detail::KitWindow {
  explicit Window(const TextScreen& s) : screen(s) {
    const QFontMetrics m(screen_font());
    cw = m.horizontalAdvance(QLatin1Char('M'));
    ch = m.height();
    ascent = m.ascent();
    setFixedSize(cw * kCols, ch * kRows);
    setWindowTitle(detail::q(kTitle));
    setAttribute(Qt::WA_ShowWithoutActivating);
  }
  ~Window() override { closed(); }

  void opened() {
    if (open_) {
      detail::offer_window(this);  // a scenario waiting for the screen acts on what it shows now
      return;
    }
    open_ = true;
    detail::window_opened(this);
  }
  void closed() {
    if (!open_) return;
    open_ = false;
    detail::window_closed(this);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(screen_font());
    paint_cells(p, screen.cells_, cw, ch, ascent);
  }
  void closeEvent(QCloseEvent* e) override {
    QWidget::closeEvent(e);
    closed();
  }

  // KitWindow
  std::string resource() const override { return "PANTALLA"; }
  std::string title() const override { return kTitle; }
  // Each row with text is a text of its own, numbered from 1.
  std::vector<ControlView> controls() const override {
    std::vector<ControlView> out;
    for (int r = 0; r < kRows; ++r) {
      std::string text = detail::from_q(QString::fromStdString(screen.row_utf8(r)).trimmed());
      if (!text.empty()) out.push_back({r + 1, "say", std::move(text), {}, true, true});
    }
    return out;
  }
  // What the screen could not show: each text written past its edge, as a
  // text wider than the cells it got (or lying outside the screen).
  std::vector<ControlLayout> layout() const override {
    std::vector<ControlLayout> out;
    for (const Clipped& c : screen.clipped_) {
      ControlLayout l;
      l.id = c.row + 1;
      l.kind = "say";
      l.text = c.text;
      l.rect = {std::max(c.col, 0) * cw, c.row * ch, c.shown * cw, ch};
      l.container = {kCols * cw, kRows * ch};
      l.need_w = c.length * cw;
      l.need_h = ch;
      out.push_back(std::move(l));
    }
    return out;
  }
  WindowLayout window_layout() const override { return {kTitle, width(), title_bar_need(kTitle), false}; }
  int focused_id() const override { return 0; }
  bool is_open() const override { return open_; }
  bool beside() const override { return true; }
  bool modal() const override { return false; }
  QWidget* widget() const override { return const_cast<Window*>(this); }

  bool set_control(int id, const std::string&, std::string& error) override {
    error = "la pantalla no tiene un control " + std::to_string(id) + " que admita datos";
    return false;
  }
  bool focus_control(int id, std::string& error) override {
    error = "la pantalla no tiene un control " + std::to_string(id);
    return false;
  }
  bool press(const std::string& button, std::string& error) override {
    error = "la pantalla no tiene un botón \"" + button + "\"";
    return false;
  }
  bool choose_menu(const std::string&, std::string& error) override {
    error = "la pantalla no tiene menú";
    return false;
  }
  void type_key(int key) override { (void)detail::note_typed_key(key); }
  bool save_png(const std::string& file) override {
    return screen.save_png(xb::cp1252_to_utf8(file));
  }
  bool request_close() override {
    hide();
    closed();
    return true;
  }
  void force_close() override { (void)request_close(); }

  static constexpr const char* kTitle = "Pantalla";
  const TextScreen& screen;
  int cw = 10, ch = 19, ascent = 15;
  bool open_ = false;
};

TextScreen::TextScreen() : cells_(static_cast<size_t>(kRows * kCols)) {}
TextScreen::~TextScreen() = default;  // the window belongs to the application

void TextScreen::clear(TextColor c) {
  for (auto& cell : cells_) cell = TextCell{U' ', c};
  clipped_.clear();
  changed();
}

void TextScreen::write(int row, int col, std::u32string_view text, TextColor c) {
  const int length = static_cast<int>(text.size());
  if (row < 0 || row >= kRows || col < 0 || col + length > kCols) {
    const bool on_screen = row >= 0 && row < kRows;
    const int shown = on_screen ? std::max(0, std::min(col + length, kCols) - std::max(col, 0)) : 0;
    clipped_.push_back({row, col, length, shown, detail::from_q(QString::fromStdU32String(std::u32string(text)))});
  }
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
  window_->opened();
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
