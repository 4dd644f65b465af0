// Compiling text: compile-time "&" substitution, the parser, and the cache.
//
// compile() first replaces each "&name" whose variable holds text by that
// text (outside quoted literals always, inside them only when the variable
// exists and holds text; an optional "." ends the name), then looks the
// resulting text up in the cache and parses it only on a miss. The cache is
// bounded: it keeps two generations of at most kCacheGeneration programs and
// drops the older one when the newer fills up, so texts in steady use stay
// and one-off texts age out. Programs are shared pointers: a running program
// stays alive even if the cache drops it meanwhile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xbase/compiler/node.h"

namespace xb::compiler {

constexpr size_t kCacheGeneration = 4096;

// Throws XbError (EG_SYNTAX) when the text does not compile.
ProgramPtr compile(std::string_view text);

// The text after compile-time "&" substitution.
std::string substitute_macros(std::string_view text);

// Parses without the cache or substitution. Throws XbError (EG_SYNTAX).
ProgramPtr parse_program(std::string_view text);

void clear_compile_cache();
size_t compile_cache_size();

}  // namespace xb::compiler
