// The generic picker: validates a code against a table and, when the code
// is not there, lets the user choose a row from a list of that table.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace common {

struct PickerArgs {
  std::string alias;                 // work area of the table (open)
  xb::Value value;                   // the code sought
  std::vector<std::string> columns;  // column expressions; the first is the answer
  std::string filter;                // filter expression text ("" clears the filter)
  std::string receiver;              // variable that receives the chosen code
};

// True when the code exists (no list shown) or a row was chosen (the
// receiving variable then holds its first column). The caller's area is
// selected again in every case.
//
// Called from a report criterion (OAP99:lFromZqInf set, lCritZqInf not)
// the table shows only the cards of the kind XTEMP, and the list only the
// active ones (ACTIVO, when the table has it); a code found clears both
// flags, a list from a criterion already asked (lCritZqInf) clears that
// flag.
bool PESQUISA(const PickerArgs& a);

}  // namespace common
