#include "shell/main_window_support.h"

#include <cstdlib>
#include <filesystem>

#include "dbf/engine.h"
#include "kit/app.h"
#include "shell/main_window.h"
#include "shell/password.h"
#include "shell/public_state.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace shell_test {

namespace fs = std::filesystem;

void start_main_window_layers() {
  static bool done = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kit::ensure_app();
    xb::init_runtime();
    dbf::init_engine();
    shell::init_main_window();
    return true;
  }();
  (void)done;
}

MainWindowFolder::MainWindowFolder() {
  start_main_window_layers();
  const fs::path program = fs::path(ZQ_BINARY_DIR) / "program";
  for (const char* name : {"zqMenu.ini", "Saclaves.org"})
    fs::copy_file(program / name, path() / name, fs::copy_options::overwrite_existing);
  log_out();
}

void MainWindowFolder::users(const std::vector<std::pair<shell::UserRecord, std::string>>& with_passwords) const {
  std::vector<shell::UserRecord> list;
  for (auto [u, pw] : with_passwords) {
    u.hash = shell::hash_password(pw);
    list.push_back(u);
  }
  shell::save_users(list, (path() / "Saclaves.org").string());
}

void log_out() {
  xb::declare_public("G_PRIOR", xb::Value::str(""), true);
  xb::declare_public("LERRORINIC", xb::Value::logical(false), true);
  xb::declare_public("AELMENU", xb::Value::array(std::vector<xb::Value>{}), true);
}

}  // namespace shell_test
