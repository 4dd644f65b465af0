#include "accounting/hooks.h"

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

}  // namespace ledgertest
