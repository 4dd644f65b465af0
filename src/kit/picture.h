// Get pictures: how a value is shown in an edit field and read back from it.
//
// A picture is an optional function part ("@" followed by letters, ended by a
// blank) and an optional template. Functions: "!" upper case, "K" clear the
// field on the first key, "E" European numbers (1.234,56) and dates, "Z" a
// zero shows blank, "R" template literals are shown but not stored. Template
// characters: 9 and # digits (numbers: sign allowed), A letters, N letters
// and digits, X anything, ! anything in upper case, L and Y logicals; any
// other character is a literal. For numbers "," and "." in the template are
// the thousands and decimal separators.
//
// Qt-free: the kit's edit fields use it, and so can report code.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace kit {

struct Picture {
  bool upper = false;        // @!
  bool clear_first = false;  // @K
  bool european = false;     // @E
  bool zero_blank = false;   // @Z
  bool remove_literals = false;  // @R
  std::string mask;          // the template, possibly empty

  static Picture parse(std::string_view text);

  // True for the template characters that take input.
  static bool is_slot(char c, xb::Type type);
};

// The text an edit field shows for the value (numbers are not padded).
std::string format_value(const xb::Value& value, const Picture& picture);

// Reads the edited text back as a value of the same type as `like` (width
// and decimals of numbers, length of character values kept). Returns false
// when the text is not a valid value of that type (a bad date).
bool parse_value(std::string_view text, const xb::Value& like, const Picture& picture,
                 xb::Value& out);

}  // namespace kit
