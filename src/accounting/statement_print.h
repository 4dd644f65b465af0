// The lines of a statement printed by a user's format (ZQBALREP), laid out
// from the format's rows alone: the tables, the dialogs and the page
// breaks are the caller's.
//
// A row followed by a deeper one is a group: its heading prints when the
// next row opens it, its total when a row no deeper than the group closes
// it. Every other row is a leaf whose amount comes from `amount_of` and is
// added, signed as its code says, to every open group above it, printed or
// not. A code ending in "-" negates the row (and a group's total), one
// ending in "+" prints it without sign. Sums are exact cents; a sum past
// kMaxCents prints as asterisks and marks the layout as overflowed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounting/cents.h"

namespace accounting {

struct FormatLine {
  int level = 1;
  std::string code;    // as stored: a final "-" or "+", or "@"
  std::string text;    // NOMBRE, printed as stored
  std::string folder;  // DIRECTORIO of a consolidated format, else empty
  uint32_t record = 0;
};

// The code without its final sign.
std::string format_code(const std::string& code);

struct StatementLayout {
  std::vector<std::string> lines;
  // The amount each printed row stands for (VALOR), by record.
  std::vector<std::pair<uint32_t, Cents>> values;
  bool overflow = false;
};

// The amount of a leaf (the code given without its sign): nullopt when it
// is past kMaxCents.
using LeafAmount = std::function<std::optional<Cents>(const FormatLine& line, const std::string& code)>;

// `levels`: the deepest level printed (MAX_NIV, at least 1).
StatementLayout lay_out_statement(const std::vector<FormatLine>& rows, int levels, bool balance_sheet,
                                  const LeafAmount& amount_of);

}  // namespace accounting
