// The scale's command texts (LPARMENQBZ, LPARMCD1BZ) are data, not code:
// they keep the familiar form "CHR(87)" or "CHR(27)+'P'" but are read by
// this parser, which accepts only CHR(n) with n from 0 to 255 and quoted
// literals ("..." or '...') joined by "+", with blanks around the parts.
// A text in a shared parameter file therefore never runs as an expression.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// The bytes to send for `text`; nothing when the text is anything else. An
// all-blank text is an empty command.
std::optional<std::string> scale_command_bytes(std::string_view text);

}  // namespace common
