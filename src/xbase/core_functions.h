// The evaluator's own routines, registered by name: EVAL, TYPE, VALTYPE,
// EMPTY, IIF, IF, PROCNAME, PROCLINE, BREAK, LEN (texts, memos and arrays),
// and __MVPUBLIC / __MVPRIVATE, which declare variables by name the way
// scripts leave them behind.
#pragma once

namespace xb {

// Called once from init_runtime().
void register_core_functions();

}  // namespace xb
