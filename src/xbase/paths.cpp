/*
 * Maps DOS-style names onto the host file system. normalize_path turns backslashes into slashes,
 * swaps a drive letter for the folder given to set_drive_root (or drops it) and trims trailing
 * blanks and dots from each component. resolve_path then walks the components on disk, taking the
 * entry whose name matches without regard to case, so a name written in any case finds an existing
 * file. list_matching, find_file and confine_name build on these two: a wildcard listing of one
 * folder, a search through the default folder and the SET PATH list, and a plain name kept inside
 * one folder. The drive roots are a process-wide table indexed by letter.
 */
#include "xbase/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "xbase/error.h"
#include "xbase/settings.h"

namespace xb {

namespace {

// One slot per letter A to Z; an empty slot means the drive prefix is simply dropped.
std::array<std::string, 26>& drive_roots() {
  static std::array<std::string, 26> roots;
  return roots;
}

bool is_drive_prefix(std::string_view s) {
  return s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

// Upper case for file-name comparison: ASCII and the CP1252 letters that
// have a case pair.
unsigned char fold(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // The block from 0xE0 to 0xFE folds down by 32, except 0xF7, which has no case pair; the switch
  // maps the remaining pairs one by one.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool exists(const std::string& path, bool* is_dir = nullptr) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return false;
  if (is_dir) *is_dir = S_ISDIR(sb.st_mode);
  return true;
}

// Calls f(name) for every entry of a folder except "." and "..".
template <typename F>
void for_each_entry(const std::string& folder, F&& f) {
  // An empty folder means the current directory; a folder that cannot be opened yields no entries.
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    f(n);
  }
  ::closedir(d);
}

std::string join(const std::string& base, std::string_view comp) {
  // An empty base keeps a relative path relative; a base of "/" gives "/name" with no doubled
  // slash.
  if (base.empty()) return std::string(comp);
  if (base.back() == '/') return base + std::string(comp);
  return base + "/" + std::string(comp);
}

// Splits a normalized path into components; `absolute` tells whether it
// started at the root.
std::vector<std::string> split(std::string_view p, bool& absolute) {
  // Empty pieces from doubled or trailing slashes are dropped: "/a//b/" gives absolute and {"a",
  // "b"}.
  absolute = !p.empty() && p[0] == '/';
  std::vector<std::string> out;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    if (j > i) out.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Drops the trailing blanks and dots DOS ignores at the end of a name;
// names made only of dots ("." and "..") stay.
std::string clean_component(std::string_view c) {
  // "NAME. " becomes "NAME"; "..." stays as it is.
  if (std::all_of(c.begin(), c.end(), [](char ch) { return ch == '.'; })) return std::string(c);
  size_t e = c.size();
  while (e > 0 && (c[e - 1] == ' ' || c[e - 1] == '.')) --e;
  return std::string(c.substr(0, e));
}

// Finds `comp` in `folder` without regard to case: exact name first, then
// the smallest case-insensitive match.
std::optional<std::string> match_in(const std::string& folder, const std::string& comp) {
  // The exact name is tried first to avoid a folder scan; when several entries differ only in
  // case, the smallest in byte order wins, so the choice repeats. A missing folder gives nullopt.
  if (exists(join(folder, comp))) return comp;
  std::optional<std::string> best;
  for_each_entry(folder, [&](std::string_view n) {
    if (same_name(n, comp) && (!best || n < *best)) best = std::string(n);
  });
  return best;
}

}  // namespace

std::string normalize_path(std::string_view name) {
  std::string s(name);
  std::replace(s.begin(), s.end(), '\\', '/');
  if (is_drive_prefix(s)) {
    // With root "/srv/c" for C, "c:\data\x.dbf" becomes "/srv/c//data/x.dbf", which the split
    // below collapses; with no root it becomes "/data/x.dbf", and "C:x.dbf" becomes the relative
    // "x.dbf".
    int letter = std::toupper(static_cast<unsigned char>(s[0])) - 'A';
    const std::string& root = drive_roots()[static_cast<size_t>(letter)];
    std::string rest = s.substr(2);
    if (!root.empty())
      s = root + "/" + rest;
    else
      s = rest;
  }
  bool absolute = false;
  std::vector<std::string> comps = split(s, absolute);
  std::string out = absolute ? "/" : "";
  for (const std::string& c : comps) {
    std::string clean = clean_component(c);
    // A component made only of blanks cleans to empty and disappears.
    if (clean.empty()) continue;
    out = join(out, clean);
  }
  return out;
}

std::string resolve_path(std::string_view name) {
  std::string norm = normalize_path(name);
  bool absolute = false;
  std::vector<std::string> comps = split(norm, absolute);
  std::string out = absolute ? "/" : "";
  bool on_disk = true;
  for (const std::string& c : comps) {
    if (on_disk && c != "." && c != "..") {
      if (auto found = match_in(out, c)) {
        out = join(out, *found);
        continue;
      }
      // From here on the components are appended as written, and "." and ".." always are.
      on_disk = false;  // nothing below a missing component exists
    }
    out = join(out, c);
  }
  return out;
}

void set_drive_root(char letter, std::string folder) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return;
  // The folder is normalized when set, so it may use backslashes or another drive letter; a
  // lower-case letter fills the same slot as upper case.
  std::string f = normalize_path(folder);
  drive_roots()[static_cast<size_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A')] = f;
}

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool wildcard_match(std::string_view mask, std::string_view name) {
  if (mask == "*.*" || mask == "*") return true;
  // Masks made only of dots skip this. "README." matches "readme" but not "readme.txt".
  if (!mask.empty() && mask.back() == '.' && mask.find_first_not_of('.') != std::string_view::npos) {
    // "X." : names without an extension.
    if (name.find('.') != std::string_view::npos) return false;
    mask.remove_suffix(1);
  }
  // Iterative glob with one backtrack point for the last "*".
  size_t m = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || fold(static_cast<unsigned char>(mask[m])) ==
                                                  fold(static_cast<unsigned char>(name[n])))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch after a star, the star takes one more character of the name and matching
      // restarts there: "A*C" against "ABBC" backtracks twice.
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<DirEntry> list_matching(std::string_view mask) {
  std::string norm = normalize_path(mask);
  std::string folder, last;
  size_t slash = norm.rfind('/');
  if (slash == std::string::npos) {
    last = norm;
  } else {
    // A slash at position 0 keeps "/" as the folder; otherwise the folder drops its trailing
    // slash.
    folder = norm.substr(0, slash + (slash == 0 ? 1 : 0));
    last = norm.substr(slash + 1);
  }
  if (last.empty()) last = "*";
  // A mask such as "*." loses its dot in normalize_path; take it from the
  // text as written.
  std::string raw(mask);
  std::replace(raw.begin(), raw.end(), '\\', '/');
  if (raw.size() > 1 && raw.back() == '.' && raw[raw.size() - 2] == '*') last += '.';

  std::vector<DirEntry> out;
  std::string dir = folder.empty() ? std::string() : resolve_path(folder);
  // Without wildcards this is a single lookup through resolve_path, so the name returned is the
  // spelling on disk.
  if (!has_wildcards(last)) {
    std::string p = resolve_path(join(dir, last));
    bool is_dir = false;
    if (exists(p, &is_dir)) {
      size_t s = p.rfind('/');
      out.push_back({s == std::string::npos ? p : p.substr(s + 1), p, is_dir});
    }
    return out;
  }
  for_each_entry(dir, [&](std::string_view n) {
    if (!wildcard_match(last, n)) return;
    // With an empty dir the path is the bare name, relative to the current directory.
    DirEntry e{std::string(n), join(dir, n), false};
    exists(e.path, &e.is_dir);
    out.push_back(std::move(e));
  });
  // The entries are sorted by name in byte order, since readdir returns them in no set order.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

std::optional<std::string> find_file(std::string_view name) {
  auto regular = [](const std::string& p) {
    bool is_dir = false;
    return exists(p, &is_dir) && !is_dir;
  };
  std::string first = resolve_path(name);
  if (regular(first)) return first;
  std::string norm = normalize_path(name);
  // Absolute names, and names that normalize to nothing, are looked for only where written;
  // relative names then try default_path and each SET PATH entry in turn.
  if (norm.empty() || norm[0] == '/') return std::nullopt;
  std::vector<std::string> folders;
  if (!settings().default_path.empty()) folders.push_back(settings().default_path);
  std::string list = settings().path;
  size_t i = 0;
  // Using <= reads the piece after the last separator; "C:\A; D:\B" gives "C:\A" and "D:\B", with
  // leading blanks cut and empty pieces skipped.
  while (i <= list.size()) {
    size_t j = list.find_first_of(";,", i);
    if (j == std::string::npos) j = list.size();
    std::string f = list.substr(i, j - i);
    f.erase(0, f.find_first_not_of(' '));
    if (!f.empty()) folders.push_back(f);
    i = j + 1;
  }
  for (const std::string& f : folders) {
    std::string p = resolve_path(normalize_path(f) + "/" + norm);
    if (regular(p)) return p;
  }
  return std::nullopt;
}

bool is_plain_file_name(std::string_view name) {
  // The view has length 4, so an embedded NUL byte is rejected along with separators and drive
  // colons.
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
  std::string clean = clean_component(name);
  if (clean.empty()) return false;
  if (std::all_of(clean.begin(), clean.end(), [](char c) { return c == '.'; })) return false;
  return true;
}

std::string confine_name(std::string_view folder, std::string_view name) {
  // A rejected name raises an EG_ARG error instead of returning, so the result always lies
  // directly inside the resolved folder.
  if (!is_plain_file_name(name))
    throw_error(EG_ARG, "Nombre de archivo no permitido: " + std::string(name), "CONFINE_NAME",
                {Value::str(std::string(name))});
  std::string dir = resolve_path(folder);
  std::string clean = clean_component(name);
  auto found = match_in(dir, clean);
  return join(dir, found ? *found : clean);
}

bool is_file(const std::string& path) {
  std::error_code ec;
  // The error_code overload returns false for a missing or unreadable path instead of throwing;
  // symbolic links are followed.
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace xb
