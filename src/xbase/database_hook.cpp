/*
 * Holds the one installed DatabaseHook; null until set.
 */
#include "xbase/database_hook.h"

namespace xb {

namespace {
DatabaseHook* g_hook = nullptr;
}

void set_database_hook(DatabaseHook* hook) { g_hook = hook; }
DatabaseHook* database_hook() { return g_hook; }

}  // namespace xb
