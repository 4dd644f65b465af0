// Print documents: pages of a chosen paper and orientation, and text drawn
// in fixed character cells whatever the face's own advance.
#include "kit/print_document.h"

#include <gtest/gtest.h>

namespace {

// The leftmost dark column of page 1 within [from, to), or -1.
int first_dark_column(const kit::PrintDocument& doc, int from, int to, int rows) {
  for (int x = from; x < to; ++x)
    for (int y = 0; y < rows; ++y)
      if (doc.pixel(1, x, y) != kit::rgb(255, 255, 255)) return x;
  return -1;
}

TEST(PrintDocument, PagesTakeThePaperAndOrientationAsked) {
  struct Case {
    kit::PageSetup page;
    int width, height;
  } cases[] = {
      {{kit::PageSetup::Paper::Letter, false}, 850, 1100},
      {{kit::PageSetup::Paper::Legal, true}, 1400, 850},
      {{kit::PageSetup::Paper::A4, false}, 827, 1169},
  };
  for (const auto& c : cases) {
    auto doc = kit::PrintDocument::image(c.page, 100);
    EXPECT_EQ(doc->page_width(), c.width);
    EXPECT_EQ(doc->page_height(), c.height);
  }
  EXPECT_EQ(kit::PrintDocument::printer("Ninguna impresora con este nombre", {}), nullptr);
}

TEST(PrintDocument, CellTextPutsEveryCharacterInItsOwnCell) {
  // The same letter after nine narrow ones and after nine wide ones lands
  // in the same cell, at pitches narrower and wider than the face's own.
  for (double cell : {9.0, 23.5}) {
    SCOPED_TRACE(cell);
    kit::CellFont font;
    font.cell_height = 30;
    font.cell_width = cell;
    const int last = static_cast<int>(9 * cell);
    int at[2] = {0, 0};
    const char* texts[2] = {"iiiiiiiiiW", "MMMMMMMMMW"};
    for (int i = 0; i < 2; ++i) {
      auto doc = kit::PrintDocument::image(600, 40, 100);
      ASSERT_TRUE(doc->cell_text(0, 0, texts[i], font, kit::rgb(0, 0, 0)));
      // Only what lies right of the ninth cell counts.
      at[i] = first_dark_column(*doc, last + 1, 600, 40);
    }
    EXPECT_GE(at[0], last);
    EXPECT_NEAR(at[0], at[1], 1.0);
  }
}

}  // namespace
