// Checks of a movement line that scripts and menu actions call by name
// beside the voucher's own: an item typed as its barcode, and a cost typed
// as a formula.
#pragma once

#include <optional>
#include <string>

namespace inventory {

// SEEKCDBRR: the code of the item whose barcode is `text` (upper-cased and
// trimmed; the master's barcode order "zqdfibx1"), or `text` unchanged when
// no item has it.
std::string SEEKCDBRR(const std::string& text);

// The largest line cost a voucher takes, either sign.
inline constexpr double kMaxLineCost = 999'999'999.99;

// CONVCOS: for an entry or a value adjustment (an "AJ" of quantity 0) the
// cost typed in `typed` (MCOSTO_TOT when nothing is given) becomes
// MCOSTO_TOT: a text beginning "X" or "*" means the unit cost XCOSTO times
// the quantity MCANTIDAD. True when the line's cost is within
// kMaxLineCost; true for every other kind.
bool CONVCOS(const std::optional<std::string>& typed);

void register_line_check_functions();

}  // namespace inventory
