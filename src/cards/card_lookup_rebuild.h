// The rebuild of one kind's rows of the card lookup table F4DIREC (the
// pick lists of third parties by account read it) from the cards of
// MAESTRO, the directory and the kind's balance table of the period.
//
// F4DIREC only mirrors those tables: a rebuild a kill cuts short leaves
// rows missing or stale until the next one, and nothing else is lost, so
// the rebuild needs no intent record.
#pragma once

#include <string>

#include "xbase/value.h"

namespace cards {

// ACTUALIZBASE(kind, grid): kind "C", "P", "B" or the area "COB", "PAG",
// "BAN". With the pick list's grid, the table it shows is closed for the
// rebuild and opened again as it was. False (said) when another terminal
// holds the table or the kind is unknown.
bool ACTUALIZBASE(const std::string& kind, const xb::Value& grid = xb::Value());

void register_card_lookup_rebuild();

}  // namespace cards
