// The product's name and version: the main window's title, the splash's,
// and the text the search for a running instance looks for.
#pragma once

namespace shell {

inline constexpr const char* kProductTitle = "Torvinella Vandremoor";
inline constexpr const char* kProductVersion = "v.12.01";
inline constexpr const char* kMakerWeb = "www.torvinella.com.co";

}  // namespace shell
