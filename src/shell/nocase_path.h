// Case-insensitive file lookup inside the program folder, kept private to the
// shell until the runtime's path layer takes over this job.
//
// Names from the program's files and tables were written for a file system
// that ignores case ("QLVDLL1.DLL", ".\zqQlv.INI"); on Linux each component
// of such a name is matched against the folder's entries ignoring ASCII case.
// "\" and "/" both separate components; a leading ".\" means the base folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace shell {

// The existing path that `name` denotes under `base`, or nothing.
std::optional<std::filesystem::path> find_nocase(const std::filesystem::path& base, std::string_view name);

// The path `name` would have under `base`: existing components keep their
// on-disk spelling, a missing last component keeps the given one. For
// creating and erasing files.
std::filesystem::path path_nocase(const std::filesystem::path& base, std::string_view name);

// True for a plain file name: not empty, no separator, no drive letter, not
// "." or "..". Names that come from data or input must pass this before
// they become paths.
bool is_plain_file_name(std::string_view name);

}  // namespace shell
