// The tree view's row painter and the list-box helpers it is built on,
// working on the kit's rows (TTreeView) and Painter instead of window
// structures.
//
// TREEDRAWITEM paints one row: dotted connecting lines (style bit 2), a
// 9x9 plus/minus box for a node with children (style bit 1), the node's
// open or closed bitmap and its text, the selection and focus rectangle.
#pragma once

#include <string>
#include <vector>

#include "kit/color.h"
#include "kit/geometry.h"
#include "kit/pixel_image.h"
#include "kit/tree_view.h"

namespace kit {

class Painter;

// What a row is drawn for.
constexpr int kOdaDrawEntire = 1, kOdaSelect = 2, kOdaFocus = 4;
constexpr int kOdsSelected = 1, kOdsFocus = 16;
// GetStyle's flags per level.
constexpr int kTreeFirst = 1, kTreeLast = 2, kTreeHasChildren = 4, kTreeOpened = 8;

// The draw-item structure: the row (-1 for an empty list), the action and
// state bits above, the row's rectangle and whether the list sits on a
// dialog window.
struct DrawItemStruct {
  int itemID = -1;
  int itemAction = kOdaDrawEntire;
  int itemState = 0;
  RowRect rcItem;
  bool on_dialog = true;
  Color text = rgb(0, 0, 0), back = rgb(255, 255, 255);
};

void TREEDRAWITEM(Painter& p, const DrawItemStruct& dis, const std::string& text, int level, int indent,
                  int style, const std::vector<int>& level_flags, int bmp_open, int bmp_close,
                  const std::vector<PixelImage>& bitmaps, bool focus_rect);

// The measured row height (the font's height + 3) set on the view.
void TREEMEASURE(TTreeView& tree, int font_height);

int LBXGETID(const DrawItemStruct& dis);
// The row's rectangle as {top, left, bottom, right}.
RowRect LBGETRECT(const TTreeView& tree, int row);
// Logical to device coordinates for a view scrolled by `origin`.
Point LPTODP(const Point& origin, const Point& logical);

}  // namespace kit
