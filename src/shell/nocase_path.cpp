/*
 * Resolves names written for a case-blind file system against real folders, one component at a
 * time. `components` splits a name on either slash and drops empty and "." parts. `entry_nocase`
 * then looks up each part in the folder reached so far, trying the exact spelling first and then
 * an ASCII case-blind scan. `find_nocase` gives up at the first part it cannot find, while
 * `path_nocase` keeps the given spelling and carries on.
 */
#include "shell/nocase_path.h"

#include <string>
#include <system_error>
#include <vector>

namespace shell {

namespace fs = std::filesystem;

namespace {

// Folds only 'a'..'z', so bytes of other scripts must match exactly; "zqqlv.ini" and "ZQQLV.INI"
// are equal.
bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Repeated separators give empty parts, which are dropped, so ".\\a\\\\b" yields {"a", "b"}.
std::vector<std::string> components(std::string_view name) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!cur.empty() && cur != ".") out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur != ".") out.push_back(cur);
  return out;
}

// The entry of `dir` named `part` ignoring case; an exact match wins.
std::optional<fs::path> entry_nocase(const fs::path& dir, const std::string& part) {
  std::error_code ec;
  // Errors are swallowed through `ec`, so an unreadable folder reads as "no such entry" and
  // nothing throws.
  if (fs::exists(dir / part, ec)) return dir / part;
  // When several entries differ only in case and none matches exactly, directory order decides
  // which one is returned, and that order is unspecified.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (same_nocase(it->path().filename().string(), part)) return it->path();
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> find_nocase(const fs::path& base, std::string_view name) {
  auto parts = components(name);
  // An empty name or a bare ".\\" finds nothing, not `base` itself.
  if (parts.empty()) return std::nullopt;
  fs::path cur = base;
  for (const auto& p : parts) {
    auto next = entry_nocase(cur, p);
    if (!next) return std::nullopt;
    cur = *next;
  }
  return cur;
}

fs::path path_nocase(const fs::path& base, std::string_view name) {
  fs::path cur = base;
  for (const auto& p : components(name)) {
    auto next = entry_nocase(cur, p);
    // Once a part is missing, later lookups run under a folder that does not exist; the iterator
    // fails, so each remaining part keeps its given spelling.
    cur = next ? *next : cur / p;
  }
  return cur;
}

bool is_plain_file_name(std::string_view name) {
  // For example "C:a.txt" and "a\\b" fail, while "a.txt" passes.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
  return true;
}

}  // namespace shell
