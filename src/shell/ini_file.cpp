#include "shell/ini_file.h"

#include "xbase/memvars.h"
#include "xbase/std_files.h"

namespace shell {

namespace {

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  std::string section;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = trim(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      if (close != std::string_view::npos) section = xb::upper_name(trim(line.substr(1, close - 1)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    ini.entries_.push_back(Entry{section, xb::upper_name(trim(line.substr(0, eq))), std::string(value)});
  }
  return ini;
}

std::optional<IniFile> IniFile::load(std::string_view file) {
  std::string text;
  if (!xb::read_whole_file(std::string(file), text)) return std::nullopt;
  return parse(text);
}

std::string IniFile::get(std::string_view section, std::string_view key, std::string_view fallback) const {
  std::string s = xb::upper_name(section), k = xb::upper_name(key);
  for (const auto& e : entries_)
    if (e.section == s && e.key == k) return e.value;
  return std::string(fallback);
}

}  // namespace shell
