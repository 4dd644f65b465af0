/*
 * Puts a "..." button just right of a layout field's entry, placed from the card's metrics.
 * Pressing it opens the group's lookup for the field "M" + var, and the caller's check runs after
 * a choice.
 */
#include "cards/card_search_buttons.h"

#include <cmath>
#include <optional>
#include <string>

#include "common/f4_lookup.h"
#include "forms/layout_card.h"
#include "kit/dialog.h"
#include "kit/geometry.h"

namespace cards {

namespace {

// Right of the entry field of `var` in the card's layout; nothing when the
// layout lacks it.
std::optional<kit::Rect> beside_field(const std::vector<common::LayoutRow>& rows, const char* var) {
  const common::CardMetrics m = common::card_metrics(rows);
  for (const auto& r : rows) {
    if (r.var != var) continue;
    // Worked example: left 20, column width 8, field at column 10 and length 15 gives x = 20 + 200
    // + 18 = 238.
    const int x = m.left + static_cast<int>(std::lround((r.column + r.length) * m.column)) + 18;
    const int y = m.top + static_cast<int>(std::lround(r.line * m.line));
    return kit::Rect{x, y, 30, m.line - 6};
  }
  return std::nullopt;
}

}  // namespace

void search_button(kit::Dialog& dlg, int id, const std::vector<common::LayoutRow>& rows, const char* var,
                   const char* group, const char* tip, std::function<void()> after) {
  const auto at = beside_field(rows, var);
  if (!at) return;
  // The press handler keeps a reference to `dlg`, so the button is only usable while that dialog
  // lives.
  dlg.button(id, "...", [&dlg, var, group, after] {
    // `after` runs only when the lookup reports a choice; the refresh runs either way.
    if (common::ZQCONTRA(group, std::string("M") + var) && after) after();
    dlg.refresh();
  }).move(at->x, at->y, at->w, at->h);
  dlg.item(id).set_tooltip(tip);
}

}  // namespace cards
