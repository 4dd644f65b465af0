// Restricted evaluation: expression texts read from files that anyone may
// have written (the key and FOR expressions an index bag keeps, which a
// restored backup or another installation brings along) are evaluated only
// when they cannot do anything but compute a value.
//
// A restricted text reads fields and variables, uses the operators, IIF and
// alias->field / alias->(expression), and calls only the standard functions
// without side effects: text, number, date and conversion functions and the
// current record's state (RECNO, DELETED, EOF...). Anything else is refused
// before the text ever runs: a call of any other routine (FERASE, a
// program routine, EVAL), an assignment or ++/--, a macro "&" (compile-time
// substitution could splice any text in), a code block, an object message,
// a PUBLIC / PRIVATE declaration.
//
// The same list of side-effect-free functions is what TYPE may run to learn
// a text's type (eval.h): one list, so the two never disagree.
#pragma once

#include <string>
#include <string_view>

namespace xb {

// Whether `name` (upper case) is a standard function without side effects.
bool is_side_effect_free(std::string_view name);

// What keeps `text` from being restricted: the name of the first routine it
// calls that is not side-effect free ("FERASE"), or what else it holds
// ("una asignación", "una macro (&)", "un bloque de código", "un mensaje a
// un objeto", "una declaración"). Empty when the text is restricted, and
// when it does not compile: evaluating it then raises the syntax error and
// runs nothing.
std::string restricted_violation(std::string_view text);

}  // namespace xb
