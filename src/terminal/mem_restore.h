// Restoring memory-variable files that sit in folders every terminal writes
// (the terminal parameters, the VAT rates, the printer ports).
//
// A plain RESTORE creates or replaces whatever names a file holds, closures
// and paths included, so a file written by another program or by hand could
// change any variable of every terminal. These files are therefore read
// through one reader that keeps only the names the caller expects, each with
// the types it accepts and, where given, a value check; anything else in the
// file is ignored and the variable keeps its current value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/mem_file.h"
#include "xbase/value.h"

namespace common {

struct ExpectedVar {
  std::string name;   // upper case
  std::string types;  // the accepted type letters ("C", "N", "L", "D"; "CN" ...)
  std::function<bool(const xb::Value&)> accept = {};  // optional value check
};

// The expected variables of `path` that have an accepted type and value, in
// file order. A missing file gives none; a damaged one is the engine's
// error (handed to the error handler, default: none).
std::vector<xb::MemVar> read_expected_mem(const std::string& path, const std::vector<ExpectedVar>& expected);

// read_expected_mem into the process-wide (PUBLIC) variables; returns how
// many were restored.
int restore_expected_mem(const std::string& path, const std::vector<ExpectedVar>& expected);

}  // namespace common
