// The document counters' routines by name (SIG_DOC, INICIDOC, ACTUALDOC,
// ALERTDOC).
#pragma once

namespace common {

void register_counter_routines();

}  // namespace common
