// A company table a routine only reads through, opened straight through
// the engine (shared, read only, no work area): the table, or why not. A
// table that is not there and one that cannot be read are different
// answers: the first is often just a company without that area, the
// second a fault the user must hear of.
#pragma once

#include <memory>
#include <string>

#include "dbf/table.h"

namespace data {

struct ReadOnlyTable {
  enum class State { Open, Missing, Unreadable };
  State state = State::Missing;
  std::unique_ptr<dbf::Table> table;  // Open only
  std::string why;                    // Unreadable: the file and the engine's reason
};

[[nodiscard]] ReadOnlyTable open_read_only(const std::string& path);

// Tells an Unreadable table's reason through the error handler, for
// `routine`; nothing for the other states.
void tell_if_unreadable(const ReadOnlyTable& t, const char* routine);

}  // namespace data
