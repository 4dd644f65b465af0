// The search buttons beside a card dialog's account and key fields: "..."
// right of the field's entry in the card's layout, opening the lookup of
// its group and running the field's check on what was chosen.
#pragma once

#include <functional>
#include <vector>

#include "forms/layout_table.h"

namespace kit {
class Dialog;
}

namespace cards {

// Button `id` beside the entry of `var` (the layout's variable; the field is
// "M" + var) for the lookup `group`, with `after` run once a value was
// chosen. No button when the layout lacks the field.
void search_button(kit::Dialog& dlg, int id, const std::vector<common::LayoutRow>& rows, const char* var,
                   const char* group, const char* tip, std::function<void()> after);

}  // namespace cards
