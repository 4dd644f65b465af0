// The one converter between the program's CP1252 bytes and UTF-8, used only
// at the edges: the Qt layer, the terminal of command-line tools and UTF-8
// documents. Bytes CP1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the same code points, so every byte round-trips.
#pragma once

#include <string>
#include <string_view>

namespace xb {

std::string cp1252_to_utf8(std::string_view s);
// Characters with no CP1252 form become '?'. Invalid UTF-8 bytes are taken
// as CP1252 bytes, so text that was never UTF-8 passes through unchanged.
std::string utf8_to_cp1252(std::string_view s);

}  // namespace xb
