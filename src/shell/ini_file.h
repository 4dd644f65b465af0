// IniFile: a read-only settings file of "[section]" headers and "key=value"
// lines, the small text format of the terminal identity file.
//
// Section and key names match without regard to ASCII case; the first
// occurrence of a key in the first matching section wins. Values are trimmed
// of blanks and tabs, and one pair of surrounding double quotes is removed.
// Lines starting with ';' or '#' are comments. Text stays CP1252 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class IniFile {
 public:
  // Parses text already in memory (CR LF or LF line ends).
  static IniFile parse(std::string_view text);
  // Reads a file (through the path layer); nothing when it cannot be read.
  static std::optional<IniFile> load(std::string_view file);

  // The value of the key, or `fallback` when the section or key is absent.
  std::string get(std::string_view section, std::string_view key, std::string_view fallback = {}) const;

 private:
  struct Entry {
    std::string section;  // upper case
    std::string key;      // upper case
    std::string value;
  };
  std::vector<Entry> entries_;
};

}  // namespace shell
