// A field of the area's current record read as text or as a flag: a field
// the table lacks, or of another type, counts as empty or false, as a
// pending file written by an older version may lack it.
#pragma once

#include <string>

#include "common/company_table.h"
#include "xbase/std_strings.h"

namespace common {

inline std::string field_text(dbf::WorkArea& w, const char* name) {
  const xb::Value v = field_value(w, name);
  return v.is_str() ? v.s() : std::string();
}

// The text without its padding, as keys and codes are compared.
inline std::string field_trimmed(dbf::WorkArea& w, const char* name) {
  return xb::alltrim_text(field_value(w, name).s());
}

inline bool field_flag(dbf::WorkArea& w, const char* name) {
  const xb::Value v = field_value(w, name);
  return v.is_logical() && v.l();
}

}  // namespace common
