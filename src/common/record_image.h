// The record image: one public memory variable "M" + field name per field
// of the current table, which entry forms edit instead of the record.
//
// The field list is the structure array cached in the public `_ME`
// ({name, type, width, decimals} per field). It is taken from the current
// table when `_ME` is undefined or NIL; a caller that moves to another table
// sets `_ME` to NIL first, or the image keeps the first table's names.
// Image variables already visible (a private of a caller) keep their scope.
#pragma once

#include <string_view>

#include "dbf/work_area.h"
#include "xbase/value.h"

namespace common {

// PUBLIC name := value as a script line does it: the variable the caller
// sees (a private of that name, else the public) takes the value; a new
// name becomes a public.
void PUBLICA(std::string_view name, const xb::Value& value);

// The field list of the image, loading `_ME` from the current table when
// needed; an empty array when no table is open.
xb::Value image_fields();

// The value of an empty field of that type ("C" blanks of the width, "N" 0,
// "D" blank, "L" false, "M" one blank).
xb::Value empty_field_value(char type, int width, int dec);

void IGUAL_VAR();  // image of the current record
void INIC_VAR();   // empty image
// Writes every image variable that exists back into the current record
// under its lock; at end of file nothing is written. False when the table
// cannot be locked or no table is open.
bool REPL_VAR();


}  // namespace common
