// BEGIN SEQUENCE / BREAK for C++ code.
//
// begin_sequence(body) runs `body`; a BREAK inside it (the BREAK routine, or
// break_sequence() from C++) abandons the rest of the body, and the sequence
// returns with `broken` set and the BREAK value, like RECOVER USING. Private
// frames and other RAII guards of the abandoned code unwind on the way out.
// Errors are not caught here: they go to the error handler at the point of
// failure, and QuitRequest passes through.
#pragma once

#include <utility>

#include "xbase/error.h"
#include "xbase/value.h"

namespace xb {

struct SequenceResult {
  bool broken = false;  // BREAK left the body
  Value value;          // the BREAK value (NIL when none was given)
};

template <typename Body>
SequenceResult begin_sequence(Body&& body) {
  try {
    std::forward<Body>(body)();
    return {};
  } catch (BreakSignal& b) {
    return SequenceResult{true, std::move(b.value)};
  }
}

// BREAK [value] from C++ code.
[[noreturn]] inline void break_sequence(Value value = Value()) { throw BreakSignal{std::move(value)}; }

}  // namespace xb
