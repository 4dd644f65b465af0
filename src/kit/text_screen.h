// TextScreen: the 80 x 25 character screen that the older text-mode
// routines draw on (boxes, gauges, bar charts, totals rows), kept as cells
// of a character and a colour pair and shown in a window of its own.
//
// Colours are given as xBase colour pairs: "W/B", "N/BG", "GR+/B", "n/bg"
// (fore/back; letters N B G BG R RB GR W, "+" bright, case ignored); a
// colour setting "n/bg,gr+/b" holds several pairs, the first being the
// standard one. Characters are Unicode code points, so box and shade
// characters ("═", "█", "▒") are drawn as such; CP1252 texts are converted
// by the one converter. Writes outside the screen are clipped.
//
// One screen serves the process (text_screen()); not thread safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct TextColor {
  uint8_t fore = 7, back = 0;  // 0-15, the 16 colours of a text screen
  bool operator==(const TextColor&) const = default;
};

// Pair `index` of a colour setting; a missing or unreadable pair is "W/N".
TextColor parse_text_color(std::string_view colours, int index = 0);

struct TextCell {
  char32_t ch = U' ';
  TextColor color;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TextScreen();
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  void clear(TextColor c = {});
  void write(int row, int col, std::u32string_view text, TextColor c);
  void write_text(int row, int col, std::string_view cp1252, TextColor c);
  void fill(int top, int left, int bottom, int right, char32_t ch, TextColor c);
  // A single- or double-line frame along the rectangle's edge.
  void frame(int top, int left, int bottom, int right, bool double_line, TextColor c);

  struct Region {
    int top = 0, left = 0, bottom = -1, right = -1;
    std::vector<TextCell> cells;
  };
  Region save(int top, int left, int bottom, int right) const;
  void restore(const Region& r);

  const TextCell& cell(int row, int col) const;
  // A row's characters as UTF-8, for tests and transcripts.
  std::string row_utf8(int row) const;

  // Shows the screen's window (made on first use) and keeps it up to date.
  // Scenarios see it as the window "PANTALLA" (title "Pantalla"): a
  // non-modal window beside the others, whose texts are its rows (numbered
  // from 1) and whose layout faults are the texts written past its edges
  // since it was last cleared.
  void show();
  // Renders the cells to a PNG file; false when it cannot be written.
  bool save_png(const std::string& file) const;

 private:
  void changed();
  std::vector<TextCell> cells_;
  // A write the screen could not show whole: its row and column, its
  // length and how many of its characters fell on the screen.
  struct Clipped {
    int row = 0, col = 0, length = 0, shown = 0;
    std::string text;  // CP1252
  };
  std::vector<Clipped> clipped_;
  struct Window;
  Window* window_ = nullptr;
};

TextScreen& text_screen();

}  // namespace kit
