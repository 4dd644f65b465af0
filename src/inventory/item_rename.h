// Changing an item's code everywhere it is written: the master record, the
// movement lines of every period up to the last open one, the stock rows of
// every period and the components (as component and as composite item).
//
// A change is refused while pending movements (the inventory's or the
// commercial area's) hold the old code: those lines would be left without
// their item. The change leaves a record beside the master (ZQDFAINV.REN:
// record number, old and new code) before its first write and removes it
// after the last; replacing a code is idempotent, so a change cut short is
// finished by the next opening of the item grid.
#pragma once

#include <cstdint>
#include <string>

namespace inventory {

// The sentence refusing the change when pending lines hold `code` (empty
// when none do; one that says why when they cannot be read).
std::string pending_lines_of(const std::string& code);

// Renames the item at master record `record` from `old_code` to `new_code`
// in every file above; false after telling the user why.
bool rename_item(uint32_t record, const std::string& old_code, const std::string& new_code);

// Finishes a change cut short; false when it could not (told).
bool settle_item_rename();

}  // namespace inventory
