#include "shell/support.h"

#include <fstream>
#include <random>

#include "xbase/functions.h"

namespace shell_test {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder() : old_(fs::current_path()) {
  std::random_device rd;
  dir_ = fs::temp_directory_path() / ("zq_shell_" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir_);
  fs::current_path(dir_);
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  fs::current_path(old_, ec);
  fs::remove_all(dir_, ec);
}

void ProgramFolder::write(const std::string& name, const std::string& text) const {
  fs::create_directories((dir_ / name).parent_path());
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

void ProgramFolder::copy_addon(const std::string& built, const std::string& as) const {
  fs::copy_file(fs::path(ZQ_BINARY_DIR) / "addons" / built, dir_ / as, fs::copy_options::overwrite_existing);
}

std::vector<Shown>& shown() {
  static std::vector<Shown> list;
  return list;
}

void capture_messages() {
  static bool registered = [] {
    for (const char* name : {"MSGSTOP", "ALERT"})
      xb::register_function(name, [name](xb::Args& a) {
        shown().push_back(Shown{name, a});
        return xb::Value();
      });
    return true;
  }();
  (void)registered;
  shown().clear();
}

}  // namespace shell_test
