// The path layer: the one place where a file name written the DOS way (as
// the program's data, scripts and users write it) becomes a host path.
//
// - "\" becomes "/"; repeated separators collapse.
// - A trailing "." of a name ("NOMBRE.") is dropped, as DOS does; "." and
//   ".." stay.
// - A drive letter ("C:\ZQ", "C:DATOS") maps to the folder set for that
//   letter with set_drive_root(); an unmapped letter is dropped, so
//   "C:\ZQ\X" is "/ZQ/X" and "C:X" is "X" relative to the current folder.
// - Each component is matched without regard to case against what exists on
//   disk ("Saclaves.Org" finds "SACLAVES.ORG"); an exact match wins, then the
//   first case-insensitive match in byte order. Components that do not exist
//   are kept as written, so a new file is created with the name given.
// - DOS wildcards "*" and "?" match without regard to case; "*.*" matches
//   every name, and a mask ending in "." matches names without an extension.
// - confine_name() accepts only a plain file name and keeps it inside a
//   folder: every name that comes from data or input goes through it.
//
// Names are CP1252 bytes, used unchanged as host file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

// The syntactic part: separators, trailing dots and drive letters, with no
// look at the disk.
std::string normalize_path(std::string_view name);

// normalize_path() plus case-insensitive resolution against the disk. The
// result names the existing file or folder when there is one.
std::string resolve_path(std::string_view name);

// True when path names a regular file; a path that cannot be examined is
// not one.
bool is_file(const std::string& path);

// Maps a drive letter to a host folder ("" removes the mapping).
void set_drive_root(char letter, std::string folder);

// True when the name holds "*" or "?".
bool has_wildcards(std::string_view name);

// DOS wildcard match of one name (no separators) without regard to case.
bool wildcard_match(std::string_view mask, std::string_view name);

// One entry found by list_matching().
struct DirEntry {
  std::string name;  // as on disk
  std::string path;  // host path to it
  bool is_dir = false;
};

// The entries of the mask's folder (resolved) whose names match the mask's
// last component, sorted by name; "." and ".." never appear. A mask with no
// wildcard lists at most the one entry it names.
std::vector<DirEntry> list_matching(std::string_view mask);

// Case-insensitive lookup of a relative name in the current folder, then in
// SET DEFAULT, then in each folder of SET PATH (separated by ";" or ","), as
// FILE() searches. An absolute name is looked up only as given. Returns the
// host path of the first existing file, if any.
std::optional<std::string> find_file(std::string_view name);

// True for a plain file name: not empty, no "/" or "\", no drive letter,
// not "." or "..", no NUL byte.
bool is_plain_file_name(std::string_view name);

// The host path of `name` inside `folder` (matched without regard to case),
// or an Error (EG_ARG, subsystem "BASE") when the name is not a plain file
// name, so a name from data or input can never reach outside the folder.
std::string confine_name(std::string_view folder, std::string_view name);

}  // namespace xb
