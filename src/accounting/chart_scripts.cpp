#include "accounting/chart_scripts.h"

#include "common/variables.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"

namespace accounting {

namespace {

// The script runner caches a script's lines in "V" + the first three
// characters of its name (these names have no extension).
void run_script_afresh(const char* name, const char* cache) {
  common::assign_or_publish(cache, xb::Value());
  runner::EJECUTAR(name);
}

}  // namespace

void ZQCON32() { run_script_afresh("ZQcon32", "VZQC"); }
void ZQCON67() { run_script_afresh("ZQcon67", "VZQC"); }
void ZQCON69() { run_script_afresh("ZQcon69", "VZQC"); }
void ZQCON6B() { run_script_afresh("ZQajust", "VZQA"); }

}  // namespace accounting
