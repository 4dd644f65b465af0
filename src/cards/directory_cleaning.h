// The cleaning pass over the third party directory before its data is
// reported to the tax authority: every document number cleaned, a legal
// person's name structure "0000", and the check digit appended to the tax
// number of a legal person identified by NIT (type 31). A second pass
// changes nothing.
#pragma once

#include <string>

#include "dbf/work_area.h"

namespace cards {

// One record's identity fields.
struct Identity {
  std::string person_type;     // TP_P
  std::string name_structure;  // ESTR_NOMB
  std::string document_type;   // TP_N
  std::string number;          // DIREC4
  bool operator==(const Identity&) const = default;
};

// The record's identity after cleaning. A number that would not fit in
// `number_width` characters keeps its cleaned form without the digit.
Identity cleaned_identity(const Identity& id, size_t number_width);

struct CleaningOutcome {
  long changed = 0;        // records rewritten
  bool cancelled = false;  // the user gave up waiting for a record lock
};

// Cleans every record of the open directory area, each under its record
// lock; only records that change are written. The area's record pointer is
// left where it was.
[[nodiscard]] CleaningOutcome clean_directory(dbf::WorkArea& dir);

}  // namespace cards
