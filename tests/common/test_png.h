// Where the shared helpers' tests leave the pictures of their dialogs.
#pragma once

#include <filesystem>
#include <string>

namespace commontest {

inline std::string png_path(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace commontest
