// Wildcard matching of report ranges and criteria: "*" stands for any run
// of characters (none included), "?" for any one character. Matching is
// byte for byte (callers upper-case both sides when case must not count).
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace reports {

// Whether `text` matches `pattern` whole. Runs of "*" count as one. The
// match is anchored at the start unless the pattern begins with "*" and at
// the end unless it ends with "*"; the pieces between stars are found left
// to right, each at its first place after the previous one.
bool like(std::string_view pattern, std::string_view text);

// Whether a piece of a pattern (no "*"; "?" any byte) equals `text`, which
// must have the piece's length.
bool EQUAL(std::string_view piece, std::string_view text);

// LIKE(pattern, text) as routines call it: false unless both are texts.
bool LIKE(const xb::Value& pattern, const xb::Value& text);

}  // namespace reports
