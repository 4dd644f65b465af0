// The expression evaluator (macro compiler): compiles xBase expression text
// once, caches it by text, and evaluates it under the current variables,
// functions and work area.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

// Compiles (or fetches from the cache) and evaluates `text` now. A syntax
// error or a run-time fault becomes an Error handed to the handler at the
// point of failure; on Default the result is NIL.
Value eval(std::string_view text);

// Compiles `text` as the body of a block with no parameters: evaluating the
// block later evaluates the text then, seeing the privates of whoever calls
// it. The block's text() is `text`.
BlockPtr compile_block(std::string_view text);

// TYPE(text): "U" undefined, "UE" syntax error, "UI" indeterminate, or the
// type letter of the value, without side effects where it can be avoided.
std::string type_of(std::string_view text);

}  // namespace xb
