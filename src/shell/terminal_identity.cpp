/*
 * Works out the terminal identity at start-up from the identity files and the start argument.
 * SETTERMINAL reads the boot folder's file first and stops the start for the server identity. It
 * falls back to the program folder's file only when the boot folder gives no file. A well-formed
 * argument then overrides either, and is_terminal_identity filters every candidate.
 */
#include "shell/terminal_identity.h"

#include <cstdlib>
#include <optional>

#include "shell/fatal_start.h"
#include "shell/ini_file.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace shell {

namespace {

constexpr std::string_view kServer = "0SERVIDOR000";

// The key's value, trimmed and upper case; nothing when the file is absent.
std::optional<std::string> read_identity(const std::string& name) {
  auto file = xb::find_file(name);
  if (!file) return std::nullopt;
  auto ini = IniFile::load(*file);
  return xb::upper_name(ini ? ini->get("main", "Qlv", " ") : std::string(" "));
}

}  // namespace

bool is_terminal_identity(std::string_view id) {
  // For example, "0ABC12345678" passes, while lower case, 11 characters or a leading letter fail.
  if (id.size() != 12 || id[0] != '0') return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

std::string MIBOOTDIR() {
  const char* dir = std::getenv("ZQ_BOOTDIR");
  return dir ? std::string(dir) : std::string();
}

std::string SETTERMINAL(std::string_view argument) {
  std::string id = " ";
  std::optional<std::string> found;
  std::string boot = MIBOOTDIR();
  if (!boot.empty()) found = read_identity(boot + "/zqQlv.INI");
  if (found) {
    // Any value that begins with 0SERVIDOR000, even with more characters after it, ends the start
    // here.
    if (found->starts_with(kServer)) end_start("ALERT", {xb::Value::str("Error en las Identificaciones de Red")});
  } else {
    found = read_identity(".\\zqQlv.INI");
  }
  if (found && is_terminal_identity(*found)) id = *found;
  std::string arg = xb::upper_name(argument);
  if (is_terminal_identity(arg)) id = arg;
  return id;
}

}  // namespace shell

