// How zqtool prints a value on one line: the type letter, a blank, then the
// value (C and M as the text, N as LTRIM(STR(n)), D as DTOS, L as T or F, A as
// its length, B as its text, O as its class name, nothing for NIL). Output is
// UTF-8 for the terminal.
#pragma once

#include <cstdio>
#include <string>

#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/number_format.h"
#include "xbase/value.h"

namespace zqtool {

// LTRIM(STR(n)): the number with its own width and decimals.
inline std::string number_text(const xb::Value& v) {
  const std::string s = xb::format_value_number(v);
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

inline std::string value_line(const xb::Value& v) {
  std::string out(1, v.type_letter());
  out += ' ';
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: out += v.s(); break;
    case xb::Type::Num: out += number_text(v); break;
    case xb::Type::Date: out += xb::day_to_dtos(v.d()); break;
    case xb::Type::Logical: out += v.l() ? "T" : "F"; break;
    case xb::Type::Array: out += std::to_string(v.a()->items.size()); break;
    case xb::Type::Block: out += v.b() ? v.b()->text() : std::string(); break;
    case xb::Type::Object: out += v.o() ? v.o()->class_name() : std::string(); break;
    case xb::Type::Nil: break;
  }
  return xb::cp1252_to_utf8(out);
}

// The program's defaults for dates, decimals and comparisons, and the table
// engine's functions registered beside the runtime's.
void apply_program_defaults();

}  // namespace zqtool
