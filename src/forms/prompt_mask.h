// The mask of the prompt dialog: rows of {label, field entries,
// optional F4 group}. A field entry is "VAR", "VAR,picture",
// "VAR;validation" or "VAR,picture;validation" (a "," counts as the picture
// separator only before the first ";"). Labels written in the DOS code
// page (old masks) are shown converted.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace common {

struct MaskField {
  std::string var;  // upper case
  std::string picture;
  std::string valid;
};

struct MaskRow {
  std::string label;
  std::vector<MaskField> fields;
  std::string group;  // F4 group, "" when none
};

MaskField parse_field_spec(const std::string& spec);
// Rows that are not {label, spec...} lists are skipped.
std::vector<MaskRow> parse_mask(const xb::Value& mask);

// The picture of a numeric field that has none: `PICTURE` when it is a
// text, else 20 digits, with DECIMALES (default 2) of them after a point.
std::string default_numeric_picture();

// Display length of a value: texts up to 35, numbers the length of
// `PICTURE` when it is a text (else 20), other types 10.
int LON(const xb::Value& v);
// Pixel width of the entry field of a variable in the dialog font.
int CALCULANCHO(const std::string& var);

// The F4 group of the mask row whose first field is `var` ("" when none).
std::string mask_group(const std::vector<MaskRow>& rows, const std::string& var);

}  // namespace common
