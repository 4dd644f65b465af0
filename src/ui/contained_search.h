// Searches of the pick lists over a work area: the rows whose field holds a
// typed text anywhere (not only at its start), and a key-prefix seek.
//
// Both leave the area on the row found, or on the row where they started
// when nothing matches: a failed search never moves the pointer. They run
// with the area selected and select back.
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace ui {

// The first row, from the current one on (the current one included), whose
// `expression` value holds `upper_text` once upper-cased; the forward pass
// looks at most `limit` rows, then a second pass runs from the top over the
// whole table. An expression whose value at the starting row is not
// character searches nothing. True when found.
bool find_containing(dbf::WorkArea& area, const std::string& expression, const std::string& upper_text,
                     long limit);

// A seek of `text` as a prefix of the controlling order's key; true when a
// key starts with it (the area stands there).
bool seek_prefix(dbf::WorkArea& area, const std::string& text);

}  // namespace ui
