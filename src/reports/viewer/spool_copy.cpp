#include "reports/viewer/spool_copy.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace viewer {

namespace fs = std::filesystem;

SpoolCopy::SpoolCopy(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec);
  if (ec) return;
  const fs::path copy = dir / ("zq_spool_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) +
                               fs::path(path).extension().string());
  if (fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec) && !ec) copy_ = copy.string();
}

SpoolCopy::~SpoolCopy() {
  std::error_code ec;
  if (!copy_.empty()) fs::remove(copy_, ec);
}

std::shared_ptr<SpoolCopy> copy_of_spool(const std::string& path) {
  auto copy = std::make_shared<SpoolCopy>(path);
  return copy->path().empty() ? nullptr : copy;
}

}  // namespace viewer
