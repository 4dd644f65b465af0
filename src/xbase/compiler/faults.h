// Building the evaluator's run-time errors, and the guard that stops runaway
// recursion before the machine stack runs out.
//
// All throw XbError; the node that is running catches it (see node.h).
#pragma once

#include <string>
#include <string_view>

#include "xbase/error.h"
#include "xbase/value.h"

namespace xb::compiler {

// Operator applied to operands of the wrong types: "Tipos incompatibles".
[[noreturn]] void type_mismatch(std::string_view op, int sub_code, Args args);
[[noreturn]] void zero_division(std::string_view op, int sub_code, Args args);
[[noreturn]] void bound_error(bool assigning, Args args);
[[noreturn]] void undefined_variable(std::string_view name);
[[noreturn]] void undefined_function(std::string_view name, Args args);
[[noreturn]] void undefined_alias(std::string_view alias);
[[noreturn]] void unknown_message(std::string_view message, Args args);
[[noreturn]] void string_overflow(std::string_view op);
[[noreturn]] void syntax_error(std::string_view text, std::string_view why);

// Longest text the operators build; a longer one is EG_STROVERFLOW.
constexpr size_t kMaxString = 64u * 1024u * 1024u;

// Raises a catastrophic (neither retry nor default) EG_LIMIT error when the
// running thread's stack is nearly used up: deep recursion through blocks,
// macros or routines ends in an error instead of a crash.
void check_stack();

// The Error a syntax error becomes (EG_SYNTAX, defaultable, not retryable).
ErrorPtr make_syntax_error(std::string_view text, std::string_view why);

}  // namespace xb::compiler
