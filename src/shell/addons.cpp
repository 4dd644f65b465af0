#include "shell/addons.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "shell/addon_entry.h"
#include "shell/fatal_start.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

struct Loaded {
  fs::path file;      // canonical path
  std::string name;   // file name, upper case
  bool released = false;
};

std::vector<Loaded>& loaded() {
  static std::vector<Loaded> list;
  return list;
}

constexpr const char* kFatalTitle = "Error grave.....";
const std::string kCrLf = "\r\n";

}  // namespace

AddonLoad load_addon(std::string_view path) {
  AddonLoad r;
  auto found = xb::find_file(path);
  if (!found) {
    r.error = "No existe " + std::string(path);
    return r;
  }
  std::error_code ec;
  fs::path file = fs::weakly_canonical(*found, ec);
  std::string name = xb::upper_name(file.filename().string());
  for (auto& l : loaded()) {
    if (l.file == file) {
      l.released = false;
      r.ok = true;
      return r;
    }
  }
  // RTLD_NOW: a library that needs something the program lacks fails here,
  // with the missing name, instead of later in the middle of a routine.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    r.error = why ? why : "dlopen";
    return r;
  }
  auto entry = reinterpret_cast<AddonEntry>(dlsym(handle, kAddonEntryName));
  if (!entry) {
    r.error = name + " no es una librería del programa";
    return r;
  }
  int n = entry(kAddonAbi);
  if (n < 0) {
    r.error = name + " fue construida para otra versión del programa";
    return r;
  }
  loaded().push_back(Loaded{file, name});
  r.ok = true;
  r.registered = n;
  return r;
}

bool addon_loaded(std::string_view file_name) {
  std::string name = xb::upper_name(file_name);
  for (const auto& l : loaded())
    if (l.name == name && !l.released) return true;
  return false;
}

void release_addon(std::string_view file_name) {
  std::string name = xb::upper_name(file_name);
  for (auto& l : loaded())
    if (l.name == name) l.released = true;
}

void load_companion_addons() {
  if (!xb::find_file("QLVDLL1.DLL"))
    end_start("MSGSTOP", {xb::Value::str("Falta Librería QLVDLL1.DLL" + kCrLf + kCrLf + "El programa terminará su ejecución"),
                          xb::Value::str(kFatalTitle)});
  AddonLoad one = load_addon("QLVDLL1.DLL");
  if (!one.ok)
    end_start("MSGSTOP", {xb::Value::str("No se pudo cargar la librería QLVDLL1.DLL" + kCrLf + one.error + kCrLf + kCrLf +
                                         "El programa terminará su ejecución"),
                          xb::Value::str(kFatalTitle)});
  if (xb::find_file("QLVDLL2.DLL")) load_addon("QLVDLL2.DLL");
}

}  // namespace shell
