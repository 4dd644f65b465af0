// Finding a card of the grid by its account and third party's key, as the
// cards' "Buscar" asks for them: the card found becomes MAESTRO's record.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace cards {

// The code to seek for the typed (trimmed) account and key; nothing ends
// the search.
using SearchCode = std::function<std::optional<std::string>(const std::string& account, const std::string& key)>;

// Asks `mask` (its XCUENTA and XCLAVE live in a private frame of `routine`)
// until MAESTRO `m` holds a live card of `kind` whose code starts with what
// `code_of` makes of the answers: true, `m` on that card. False when the
// form is left or `code_of` gives nothing. A code with no card is told and
// asked again, `m` back on the record it was on.
bool search_card(dbf::WorkArea& m, char kind, const char* routine, const xb::Value& mask, const SearchCode& code_of);

}  // namespace cards
