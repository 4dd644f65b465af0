#include "dbf/index_bag.h"

#include <cctype>

#include "dbf/cdx_bag.h"
#include "dbf/ntx_bag.h"
#include "xbase/std_strings.h"

namespace dbf {

namespace {
bool has_extension(const std::string& path, const char* ext) {
  size_t n = std::char_traits<char>::length(ext);
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<IndexBag> open_index_bag(const std::string& path, bool read_only, bool create) {
  if (has_extension(path, ".ntx")) {
    if (create) ntx::write_empty_ntx(path);
    return std::make_unique<ntx::NtxBag>(path);
  }
  return std::make_unique<cdx::CdxBag>(path, read_only, create);
}

bool excludes_deleted(std::string_view for_text) {
  std::string t;
  for (char c : xb::upper_text(for_text))
    if (c != ' ') t += c;
  return t == "!DELETED()" || t == ".NOT.DELETED()";
}

bool Tag::holds(const Entry& e) {
  // Equal keys follow one another in the tag's order, whichever way it runs.
  for (std::optional<Entry> at = seek(e.key); at && at->key == e.key; at = after(*at))
    if (at->recno == e.recno) return true;
  return false;
}

std::optional<Entry> Tag::nth(std::string_view, std::string_view, uint32_t) {
  // Bags that cannot count by pages leave the walk to the work area.
  return std::nullopt;
}

}  // namespace dbf
