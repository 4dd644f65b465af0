// Spool files printed as pages: printer codes, pitch, page breaks, page
// set-up and frames, checked on page images and on what each text drew.
#include "reports/viewer/spool_pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "reports/viewer/box_chars.h"
#include "reports/viewer/printer_codes.h"
#include "reports/viewer/spool_printing.h"
#include "viewer_folder.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"

namespace {

using viewertest::ViewerTest;
using xb::Value;

const std::string ESC = "\x1B";
const std::string SI = "\x0F", SO = "\x0E", DC2 = "\x12", DC4 = "\x14";

// Draws a spool text on page images and tells what each text drew.
struct Drawn {
  std::vector<viewer::PlacedText> texts;
  int pages = 0;
  double fit = 1;
  std::unique_ptr<kit::PrintDocument> doc;
};

Drawn draw(const std::string& bytes, int width, int dpi = 50) {
  Drawn d;
  const viewer::SpoolLayout layout = viewer::layout_for_width(width);
  d.doc = kit::PrintDocument::image(layout.page, dpi);
  viewer::SpoolPrinter run(*d.doc, layout, viewer::printer_codes());
  run.on_text = [&d](const viewer::PlacedText& t) { d.texts.push_back(t); };
  std::ofstream("spool.txt", std::ios::binary) << bytes;
  std::string error;
  EXPECT_TRUE(run.print_file("spool.txt", error)) << error;
  d.pages = run.pages();
  d.fit = run.fit();
  d.doc->finish();
  return d;
}

TEST_F(ViewerTest, EachPitchCodeGivesItsCharactersPerLine) {
  // The installed table's markers, applied from pica in the order written.
  struct Case {
    const char* markers;
    double chars;
  } cases[] = {
      {"", 80},
      {"|*#CHR(27)+CHR(77)FNT|", 96},
      {"|*#CHR(15)FNT|", 137},
      {"|*#CHR(27)+CHR(77)FNT||*#CHR(15)FNT|", 160},
      {"|*#CHR(15)FNT||*#CHR(27)+CHR(77)FNT|", 160},
      {"|*#CHR(27)+CHR(33)+CHR(5)FNT|", 160},
      {"|*#CHR(14)FNT|", 40},
      {"|*#CHR(27)+CHR(33)+CHR(32)FNT|", 40},
      {"|*#CHR(14)FNT||*#CHR(15)FNT|", 68.5},
      {"|*#CHR(27)+CHR(77)FNT||*#CHR(14)FNT|", 48},
      {"|*#CHR(27)+CHR(77)FNT||*#CHR(15)FNT||*#CHR(14)FNT|", 80},
      {"|*#CHR(14)FNT||*#CHR(15)FNT||*#CHR(20)FNT|", 137},   // DC4 SI: expanded off, condensed on
      {"|*#CHR(15)FNT||*#CHR(18)FNT||*#CHR(14)FNT|", 40},    // DC2 SO
      {"|*#CHR(27)+CHR(77)FNT||*#CHR(15)FNT||*#CHR(27)+CHR(80)FNT|", 80},
      {"|*#CHR(27)+CHR(33)+CHR(1)FNT|", 96},
      {"|*#CHR(27)+CHR(33)+CHR(4)FNT|", 137},
      {"|*#CHR(27)+CHR(15)FNT||*#CHR(27)+CHR(33)+CHR(0)FNT|", 80},
      {"|*#CHR(27)+CHR(69)AT1||*#CHR(15)FNT|", 137},          // bold does not change the pitch
      {"|*#CHR(27)+CHR(45)+CHR(49)AT1|", 80},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(xb::call_function("PONELAFONT", {Value::str(c.markers)}).n(), c.chars) << c.markers;
}

TEST_F(ViewerTest, TheReplacementEndsForAnyCodeTable) {
  // Codes whose sequence reappears inside their own marker ("CH" in
  // "CHR(...)", "|" and "#" in "|*#"), and one that yields nothing.
  xb::declare_public("ACODIGOS", xb::eval("{{'CHR(67)+CHR(72)', 'FNT'}, {'CHR(124)', 'CNT'}, "
                                          "{'CHR(35)', 'AT1'}, {'\"\"', 'FNT'}, {'CHR(27)+CHR(80)', 'FNT'}}"),
                     true);
  struct Case {
    std::string line, marked;
  } cases[] = {
      {"ACHB", "A|*#CHR(67)+CHR(72)FNT|B"},
      {"a|b", "a|*#CHR(124)CNT|b"},
      {"x#", "x|*#CHR(35)AT1|"},
      {"CHCH|#", "|*#CHR(67)+CHR(72)FNT||*#CHR(67)+CHR(72)FNT||*#CHR(124)CNT||*#CHR(35)AT1|"},
      {ESC + "PTotal", "|*#CHR(27)+CHR(80)FNT|Total"},
      {"sin codigos", "sin codigos"},
  };
  const auto codes = viewer::printer_codes();
  EXPECT_EQ(codes.size(), 4u);  // the empty code is never searched for
  for (const auto& c : cases) {
    const std::string marked = xb::call_function("DECODE", {Value::str(c.line)}).s();
    EXPECT_EQ(marked, c.marked) << c.line;
    // Read back, the markers are the codes again, not text.
    EXPECT_EQ(viewer::markers_of(viewer::HACECONTROL(marked, codes)), c.marked) << c.line;
  }
}

TEST_F(ViewerTest, LinesBreakAtFormFeedLineFeedOrPastTheWidth) {
  struct Case {
    std::string text;
    int width;
    size_t at;
  } cases[] = {
      {"abc\r\ndef", 80, 5}, {"abc\fdef\n", 80, 4}, {"abcdef", 2, 0}, {"abcdefg", 2, 6}, {"abc", 80, 0}, {"", 80, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(viewer::SALTOS(c.text, c.width), c.at) << c.text;
    EXPECT_EQ(xb::call_function("SALTOS", {Value::str(c.text), Value::integer(c.width)}).n(), static_cast<double>(c.at));
  }
  EXPECT_EQ(xb::call_function("LIMPIA", {Value::str("ab\x1A" "c\x1A")}).s(), "abc");
}

TEST_F(ViewerTest, CondensedThenPicaOnOneLineAndEliteCondensed) {
  Drawn d = draw(SI + "12345" + DC2 + "abc\r\n" + ESC + "M" + SI + "Totales\r\n", 80);
  ASSERT_EQ(d.texts.size(), 3u);
  EXPECT_EQ(d.texts[0].chars_per_line, 137);
  EXPECT_EQ(d.texts[1].chars_per_line, 80);
  EXPECT_EQ(d.texts[2].chars_per_line, 160);
  // The pica text starts where the five condensed characters ended, on
  // the same row; the next line is one row lower.
  const double condensed_cell = (d.texts[1].x - d.texts[0].x) / 5;
  EXPECT_DOUBLE_EQ(d.texts[0].y, d.texts[1].y);
  EXPECT_GT(d.texts[2].y, d.texts[1].y);
  EXPECT_DOUBLE_EQ(d.texts[2].x, d.texts[0].x);
  const double page_text_width = d.doc->page_width() - 2 * d.doc->cm_to_dots(0.62);
  EXPECT_NEAR(condensed_cell, page_text_width / 137, 1e-6);
}

TEST_F(ViewerTest, AReportWiderThanItsPitchIsNarrowedToFitNotCut) {
  // 144 columns as the ledger's reports print them, after the pitch code
  // the spool may carry; an expanded title line and a pica line of 80.
  struct Case {
    std::string pitch;
    int columns;
    double cpl;  // of the pitch
    double fit;
  } cases[] = {
      {"", 144, 80, 80.0 / 144},      // no compressed-print code at all
      {SI, 144, 137, 137.0 / 144},    // condensed still holds too few
      {ESC + "M" + SI, 144, 160, 1},  // elite condensed holds them
      {"", 80, 80, 1},                // a pica report that fits is not touched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    SCOPED_TRACE(c.cpl);
    const std::string last = "C" + std::to_string(c.columns - 3);
    const std::string wide = std::string(static_cast<size_t>(c.columns) - last.size(), '.') + last;
    Drawn d = draw(SO + "TITULO" + DC4 + "\r\n" + c.pitch + wide + "\r\n" + c.pitch + "corto\r\n", c.columns);
    ASSERT_EQ(d.texts.size(), 3u);
    EXPECT_NEAR(d.fit, c.fit, 1e-9);
    const double area = d.doc->page_width() - 2 * d.doc->cm_to_dots(0.62);
    const double right_edge = d.doc->page_width() - d.doc->cm_to_dots(0.62);
    // The widest line ends at the page's edge at most, its last column drawn.
    const auto& line = d.texts[1];
    EXPECT_EQ(line.text.substr(line.text.size() - last.size()), last);
    const double line_end = line.x + c.columns * d.fit * area / c.cpl;
    EXPECT_LE(line_end, right_edge + 1e-6);
    if (c.fit < 1) {
      EXPECT_NEAR(line_end, right_edge, 1e-6);
    }
    // Every line is narrowed alike: the rows start at the same left edge,
    // and the expanded title keeps its size against the others.
    EXPECT_DOUBLE_EQ(d.texts[0].x, line.x);
    EXPECT_DOUBLE_EQ(d.texts[0].chars_per_line, 40);
  }
}

TEST_F(ViewerTest, FormFeedsEndPagesButNeverMakeAnEmptyOne) {
  struct Case {
    std::string text;
    int pages;
  } cases[] = {
      {"uno\r\n\f", 1},
      {"uno\r\n\f\x1A", 1},
      {"uno\r\n\fdos\r\n\f", 2},
      {"\f\funo\r\n", 1},
      {"uno\r\n\f\r\n\r\n", 1},
      {"uno\fdos", 2},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(draw(c.text, 80).pages, c.pages) << c.text.size();
}

TEST_F(ViewerTest, WideReportsGoLandscapeOnLegalWith62LinesOthersPortraitLetterWith60) {
  struct Case {
    int width;
    kit::PageSetup::Paper paper;
    bool landscape;
    int lines;
    double chars;
  } cases[] = {
      {170, kit::PageSetup::Paper::Legal, true, 62, 180},
      {160, kit::PageSetup::Paper::Letter, false, 60, 160},
      {80, kit::PageSetup::Paper::Letter, false, 60, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const viewer::SpoolLayout l = viewer::layout_for_width(c.width);
    EXPECT_EQ(l.page.paper, c.paper);
    EXPECT_EQ(l.page.landscape, c.landscape);
    EXPECT_EQ(l.lines_per_page, c.lines);
    // Two pages' worth of lines without a form feed: the rows that do not
    // fit go to the next page, each page full.
    std::string text;
    for (int i = 1; i <= 2 * c.lines; ++i) text += ESC + "M" + SI + std::string(static_cast<size_t>(c.width - 6), '=') + "L" + std::to_string(1000 + i) + "\r\n";
    Drawn d = draw(text, c.width);
    EXPECT_EQ(d.pages, 2);
    std::map<int, int> rows;
    for (const auto& t : d.texts) ++rows[t.page];
    EXPECT_EQ(rows[1], c.lines);
    EXPECT_EQ(rows[2], c.lines);
    EXPECT_DOUBLE_EQ(d.texts[0].chars_per_line, c.chars);
    EXPECT_EQ(d.doc->page_width() > d.doc->page_height(), c.landscape);
    // The widest line ends inside the page.
    const double cell = (d.doc->page_width() - 2 * d.doc->cm_to_dots(0.62)) / c.chars;
    EXPECT_LE(d.texts[0].x + c.width * cell, d.doc->page_width() - d.doc->cm_to_dots(0.62) + 1e-6);
  }
}

TEST_F(ViewerTest, BoxBytesAreLinesOnlyWhereTheyCannotBeLetters) {
  struct Case {
    std::string text;
    bool lines;
  } cases[] = {
      {"\xDA\xC4\xC4\xBF", true},           // a frame's top
      {"\xB3 Total \xB3", true},
      {"\xC4\xC4TOTAL\xC4\xC4", true},
      {"N\xDAMERO", false},                 // NÚMERO
      {"\xBF" "Desea salir?", false},        // ¿Desea
      {"ALL\xC1 y M\xC1S", false},          // ALLÁ y MÁS
      {"\xC9\xCD\xCD\xBB", true},           // a double frame
      {"sin marcos", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(viewer::HAYLINEAS(c.text), c.lines) << c.text;
    EXPECT_EQ(xb::call_function("HAYLINEAS", {Value::str(c.text)}).l(), c.lines) << c.text;
  }
  EXPECT_TRUE(xb::call_function("LINEAINF", {Value::str("\xC5")}).l());
  EXPECT_FALSE(xb::call_function("LINEAINF", {Value::str("A")}).l());
}

TEST_F(ViewerTest, DosCodePageLinesShowInTheProgramsLettersOnScreenAndPage) {
  // Each line as written by a report and as the page draws its texts and the
  // viewer shows it. A line is code page 850 when it holds one of that
  // page's accented letters; then every box byte is a line, even beside a
  // letter, and the letters are converted.
  struct Case {
    std::string written;
    std::vector<std::string> drawn;  // texts drawn on the page, in order
    std::string screen;
  } cases[] = {
      {"A\xA4o Facturaci\xA2n", {"Año Facturación"}, "Año Facturación"},
      {"\xA0\x82\xA1\xA2\xA3 \xB5\x90\xD6\xE0\xE9", {"áéíóú ÁÉÍÓÚ"}, "áéíóú ÁÉÍÓÚ"},
      {"\xA4\xA5 \x81\x9A \xA8Qu\x82? \xADS\xA1! 25\xF8 \x87\x80", {"ñÑ üÜ ¿Qué? ¡Sí! 25° çÇ"},
       "ñÑ üÜ ¿Qué? ¡Sí! 25° çÇ"},
      {"\xB3 A\xA4o \xB3", {" Año "}, "| Año |"},
      {"\xDA\xC4T\xA1tulo\xC4\xBF", {"Título"}, "+-Título-+"},
      {"\xDA" "A\xA4o\xBF", {"Año"}, "+Año+"},  // corners touching letters
      {"\xC9\xCDN\xA3mero\xCD\xBB", {"Número"}, "+=Número=+"},
      // Lines in the program's code page stay as written.
      {"Año Facturación", {"Año Facturación"}, "Año Facturación"},
      {"N\xDAMERO \xBF" "Desea?", {"N\xDAMERO \xBF" "Desea?"}, "N\xDAMERO \xBF" "Desea?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    Drawn d = draw(c.written + "\r\n", 80);
    std::vector<std::string> drawn;
    for (const auto& t : d.texts)
      if (t.text.find_first_not_of(' ') != std::string::npos || c.drawn.front().front() == ' ') drawn.push_back(t.text);
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(viewer::screen_line(c.written), c.screen);
  }
}

// Dark dots of page 1 joined to the first one found (4-neighbours), and
// the count of all dark dots.
std::pair<size_t, size_t> joined_and_all_dark(const kit::PrintDocument& doc, int& min_x, int& max_x, int& min_y,
                                              int& max_y) {
  const int w = doc.page_width(), h = doc.page_height();
  auto dark = [&](int x, int y) { return doc.pixel(1, x, y) != kit::rgb(255, 255, 255); };
  std::set<std::pair<int, int>> all;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x, y)) all.insert({x, y});
  if (all.empty()) return {0, 0};
  std::set<std::pair<int, int>> seen{*all.begin()};
  std::vector<std::pair<int, int>> todo{*all.begin()};
  min_x = max_x = all.begin()->first;
  min_y = max_y = all.begin()->second;
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const std::pair<int, int> n{x + dx, y + dy};
      if (all.count(n) && seen.insert(n).second) todo.push_back(n);
    }
  }
  return {seen.size(), all.size()};
}

TEST_F(ViewerTest, AFrameOfBoxCharactersPrintsAsUnbrokenLines) {
  struct Case {
    const char* name;
    int dpi;
  } cases[] = {{"low resolution", 60}, {"printer resolution", 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ┌──┐ / │  │ / └──┘ in the report's code page (850).
    Drawn d = draw("\xDA\xC4\xC4\xBF\r\n\xB3  \xB3\r\n\xC0\xC4\xC4\xD9\r\n", 80, c.dpi);
    ASSERT_EQ(d.pages, 1);
    for (const auto& t : d.texts) EXPECT_EQ(t.text.find_first_not_of(' '), std::string::npos) << t.text;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    const auto [joined, all] = joined_and_all_dark(*d.doc, x0, x1, y0, y1);
    EXPECT_GT(all, 0u);
    EXPECT_EQ(joined, all);  // one unbroken figure
    // Three cells wide (centre to centre over four cells), two rows high.
    const double cell = (d.doc->page_width() - 2 * d.doc->cm_to_dots(0.62)) / 80.0;
    const double row = (d.doc->page_height() - 2 * d.doc->cm_to_dots(0.5)) / 60.0;
    EXPECT_NEAR(x1 - x0, 3 * cell, c.dpi / 50.0 + 1);
    EXPECT_NEAR(y1 - y0, 2 * row, c.dpi / 50.0 + 1);
    // The inside stays white.
    EXPECT_EQ(d.doc->pixel(1, (x0 + x1) / 2, (y0 + y1) / 2), kit::rgb(255, 255, 255));
  }
}

}  // namespace

namespace {

// OINFBMP as the start-up declares it: members read and assigned by name.
class BitmapContainer : public xb::Object {
 public:
  std::string class_name() const override { return "TPUBLIC"; }
  bool send(const std::string& message, xb::Args& args, Value& result) override {
    if (!message.empty() && message[0] == '_') {
      members[message.substr(1)] = xb::arg(args, 0);
      return true;
    }
    result = members[message];
    return true;
  }
  std::map<std::string, Value> members;
};

TEST_F(ViewerTest, ThePageBitmapIsOnEveryPageUntilThePrintingResetsIt) {
  // A 2 x 2 red picture (XPM is text).
  std::ofstream("logo.xpm") << "/* XPM */\nstatic const char* b[] = {\"2 2 1 1\", \"a c #FF0000\", \"aa\", \"aa\"};\n";
  auto box = std::make_shared<BitmapContainer>();
  box->members = {{"LUSABMP", Value::logical(true)}, {"CELBMP", Value::str("logo.xpm")}, {"NROWBMP", Value::integer(1)},
                  {"NCOLBMP", Value::integer(15)},    {"NWIDBMP", Value::integer(3)},          {"NHEIBMP", Value::integer(2)}};
  xb::declare_public("OINFBMP", Value::object(box), true);
  const viewer::PageBitmap bmp = viewer::page_bitmap();
  ASSERT_TRUE(bmp.used);
  const viewer::SpoolLayout layout = viewer::layout_for_width(80);
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    auto doc = kit::PrintDocument::image(layout.page, 50);
    std::ofstream("dos.txt", std::ios::binary) << "uno\r\n\fdos\r\n";
    viewer::SpoolPrinter run(*doc, layout, viewer::printer_codes(), bmp, page);
    std::string error;
    ASSERT_TRUE(run.print_file("dos.txt", error)) << error;
    EXPECT_EQ(run.pages(), 2);
    doc->finish();
    // The middle of the picture's place: 16.5 cm across, 2 cm down.
    EXPECT_EQ(doc->pixel(1, doc->cm_to_dots(16.5), doc->cm_to_dots(2)), kit::rgb(255, 0, 0));
  }
  viewer::reset_page_bitmap();
  EXPECT_FALSE(viewer::page_bitmap().used);
  EXPECT_EQ(box->members["NWIDBMP"].n(), 0);
}

}  // namespace

namespace {

TEST_F(ViewerTest, CodesWithNoTextBetweenThemServeOneFontAndTheLineEndIsMarked) {
  const Value segs = xb::call_function(
      "HACECONTROL", {Value::str("|*#CHR(27)+CHR(77)FNT||*#CHR(15)FNT|Total|*#CHR(27)+CHR(69)AT1|"
                                 "|*#CHR(27)+CHR(70)AT0|1.234,00|*#CHR(13)+CHR(10)CNT|")});
  ASSERT_TRUE(segs.is_array());
  EXPECT_EQ(segs.a()->items.size(), 7u);
  const Value joined = xb::call_function("UNEACONT", {segs});
  std::vector<std::string> got;
  for (const Value& v : joined.a()->items) got.push_back(v.s());
  EXPECT_EQ(got, (std::vector<std::string>{"|*#CHR(27)+CHR(77)+CHR(15)FNT|", "Total",
                                           "|*#CHR(27)+CHR(69)+CHR(27)+CHR(70)AT1|", "1.234,00",
                                           "|*SALTO_LINEA|"}));
}

}  // namespace

namespace {

TEST_F(ViewerTest, ACodeThatDoesNotEvaluateGoesToTheErrorHandlerAndIsLeftOut) {
  xb::declare_public("ACODIGOS", xb::eval("{{'CHR(', 'FNT'}, {'CHR(27)+CHR(80)', 'FNT'}}"), true);
  int errors = 0;
  auto old = xb::set_error_handler([&](xb::Error&) {
    ++errors;
    return xb::ErrorAction::Default;
  });
  const auto codes = viewer::printer_codes();
  xb::set_error_handler(old);
  EXPECT_EQ(errors, 1);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].bytes, ESC + "P");
}

}  // namespace
