// The function table: every routine reachable by name, upper case.
//
// The first registration of a name wins: the program's own modules register
// before any add-on library, so an add-on cannot replace them. Calling by
// name pushes a PrivateFrame named after the routine (so PROCNAME sees it and
// privates it creates die when it returns). An unknown name raises EG_NOFUNC
// with a Spanish description.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace xb {

using Native = std::function<Value(Args& args)>;

// Registers `fn` under the upper-cased name; returns false (and changes
// nothing) when the name is already registered.
bool register_function(std::string_view name, Native fn);

// One row of a module's registration table.
struct FunctionEntry {
  const char* name;
  Native fn;
};
// Registers every row; returns how many were new.
int register_functions(const std::vector<FunctionEntry>& table);

// The routine registered under the name, or nullptr.
const Native* find_function(std::string_view name);
bool function_exists(std::string_view name);

// Every registered name, upper case, in name order.
std::vector<std::string> function_names();

// Calls a routine by name inside its own frame.
Value call_function(std::string_view name, Args& args);
Value call_function(std::string_view name, Args&& args = {});

// Argument helpers for native routines: the i-th argument (0-based) or NIL.
inline const Value& arg(const Args& a, size_t i) {
  static const Value nil;
  return i < a.size() ? a[i] : nil;
}

}  // namespace xb
