#include "dbf/index_bag.h"

#include <cctype>

#include "dbf/cdx_bag.h"
#include "dbf/ntx_bag.h"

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
    if (create) throw DbfError("Los índices NTX sólo se pueden leer: " + path);
    return std::make_unique<ntx::NtxBag>(path);
  }
  return std::make_unique<cdx::CdxBag>(path, read_only, create);
}

}  // namespace dbf
