// A stand-in for an area's record-card actions, loaded by the scenario
// tests as a special customer's library: ZQINCTST, ZQMODTST and ZQELITST
// run the company's scripts of the same names, which the tests write.
#include "shell/addon_entry.h"

namespace {

xb::Native runs_script(const char* name) {
  return [name](xb::Args&) {
    xb::call_function("EJECUTAR", {xb::Value::str(name)});
    return xb::Value();
  };
}

}  // namespace

extern "C" int zq_addon_register(int host_abi) {
  return shell::register_addon(host_abi, {
                                             {"ZQINCTST", runs_script("ZQINCTST")},
                                             {"ZQMODTST", runs_script("ZQMODTST")},
                                             {"ZQELITST", runs_script("ZQELITST")},
                                         });
}
