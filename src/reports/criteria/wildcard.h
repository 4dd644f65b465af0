// Wildcard matching of report ranges and criteria. The whole-text match is
// the runtime's LIKE (xbase/std_strings.h: "*" any run, "?" any one byte,
// trailing blanks of a fixed-width field not needed, .F. unless both
// arguments are texts); EQUAL is the piece comparison it is built from.
#pragma once

#include <string_view>

namespace reports {

// Whether a piece of a pattern (no "*"; "?" any byte) equals `text`, which
// must have the piece's length.
bool EQUAL(std::string_view piece, std::string_view text);

}  // namespace reports
