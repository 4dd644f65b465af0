// The expression evaluator (macro compiler): compiles xBase expression text
// once, caches it by text, and evaluates it under the current variables,
// functions and work area.
//
// Contract for errors. A syntax error, an unknown routine or variable, a type
// mismatch, a bound error, a division by zero or any other fault becomes an
// xb::Error handed to the installed handler (xb::raise) at the point of
// failure, that is by the operation (node) that failed:
//   - Retry: the failing operation runs again (a syntax error is never
//     retryable: the text would fail the same way);
//   - Default: the failing operation yields the error's `cargo` (NIL unless
//     the handler set a substitute value) and evaluation goes on;
//   - Quit: QuitRequest propagates to the caller.
// Running out of stack (runaway recursion) is catastrophic: neither retry nor
// default, so it always ends in QuitRequest.
// Hence eval(), type_of() and the blocks made here never throw anything but
// QuitRequest (the program is ending) and BreakSignal (BREAK inside the text,
// for the enclosing BEGIN SEQUENCE; see sequence.h).
//
// What the text may contain: constants ("..", '..', [..], numbers, .T. .F.
// .Y. .N., NIL), literal arrays, a[i][j] and a[i,j], the operators of xBase,
// IIF/IF, := and the compound assignments, ++/--, parenthesised lists, code
// blocks {|a,b| ...}, calls of any routine of the function table, variables
// (a bare name that is no variable is a field of the current work area),
// alias->field, alias->(expr), FIELD->, M-> and MEMVAR->, the macros &name and
// &(expr), object messages obj:name, obj:name := v, obj:method(args), and
// "@name" among a call's arguments to pass a variable by reference
// (xbase/references.h). Operands, arguments and array elements are
// evaluated left to right, so a routine on the left of an operator sets
// what the right side reads. A text
// may also be a statement "PUBLIC name [:= value], ..." or "PRIVATE name
// [:= value], ..." (the private belongs to the routine that calls eval()).
// "&name" is replaced when the text is compiled by the text of the variable
// `name` when it holds text; inside a quoted literal only then as well.
// Text compiled at run time (&(expr), &name of a non-text variable at compile
// time) sees variables and fields, not the parameters of an enclosing block.
// Arrays and blocks are reference counted: a cycle (an array holding itself,
// a block stored in its own parameter) is never freed.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

// Compiles (or fetches from the cache) and evaluates `text` now.
Value eval(std::string_view text);

// Compiles `text` as the body of a block with no parameters: evaluating the
// block later evaluates the text then, seeing the privates of whoever calls
// it. The block's text() is `text`. A syntax error is raised now; on Default
// the block yields NIL.
BlockPtr compile_block(std::string_view text);

// TYPE(text): "U" undefined (an unknown variable or routine, or a run-time
// error), "UE" syntax error, "UI" indeterminate (the text calls a routine
// that could have side effects, which is therefore not run), or the type
// letter of the value. Never raises an error.
std::string type_of(std::string_view text);

// Whether evaluating `text` may run the routine `name` (upper case): the
// text calls it, or calls a routine other than the standard functions that
// run no other code, or holds something that may run any code (a run-time
// or compile-time macro, a block, an object message). A text that does not
// compile may run anything. Lets a caller settle once that what the routine
// reads cannot change the text's value.
bool may_call(std::string_view text, std::string_view name);

// The compile cache, for tests and tools.
void clear_eval_cache();
size_t eval_cache_size();

}  // namespace xb
