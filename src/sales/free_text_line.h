// A line of free text in a sales document (F9 while the item code has the
// focus): up to 40 characters stored where an item code goes, quantity 1,
// without VAT class or amount, so the totals do not see it and the grid
// shows no description for it.
#pragma once

#include <string>

namespace sales {

inline constexpr size_t kFreeTextWidth = 40;

// Appends the free-text line `text` to the work table with the header
// (XPROV_CLI, XTIPO, XNUMERO, XEMISION), the warehouse MBODEGA and an entry
// stamp of now. False when the text is blank or there is no work table.
bool append_free_text_line(const std::string& text);

// REG_BLANCO: the dialog "Texto adicional"; true when a line was added.
bool REG_BLANCO();

void register_free_text_functions();

}  // namespace sales
