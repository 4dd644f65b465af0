#include "pos/code_entry.h"

namespace pos {

namespace {
CodeEntry* g_entry = nullptr;
}

void set_code_entry(CodeEntry* entry) { g_entry = entry; }
CodeEntry* code_entry() { return g_entry; }

}  // namespace pos
