#include "accounting/hooks.h"

#include <filesystem>
#include <fstream>

#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace ledgertest {

namespace {
std::function<void(const std::string&)>& hook_slot() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
}  // namespace

void set_script_hook(std::function<void(const std::string& name)> hook) { hook_slot() = std::move(hook); }

void run_script_hook(const std::string& name) {
  if (hook_slot()) hook_slot()(name);
}

void write_hook_scripts() {
  static const bool registered = xb::register_function("LEDGERHOOK", [](xb::Args& a) {
    if (!a.empty() && a[0].is_str()) run_script_hook(a[0].s());
    return xb::Value();
  });
  (void)registered;
  std::filesystem::create_directories("PRUEBA");
  for (const char* name : {"ZQintec", "ZQintei", "ZQinte"})
    std::ofstream("PRUEBA/" + xb::upper_text(name), std::ios::binary)
        << "LEDGERHOOK(\"" << name << "\")\r\n";
}

}  // namespace ledgertest
