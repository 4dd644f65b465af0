// The dialogs of the statements printed by a user's format: the format's
// name (GETNOMBAL1), with the levels to print and, consolidated, the
// period (GETNOMBAL2, balance sheet) or with the header's dates and the
// range of periods (GETNOMBAL3, profit and loss); and the amount of a "@"
// line, asked while the statement prints (PEDIR_VALOR).
//
// Each sets LCANCSELE as scripts read it: false after Aceptar, true after
// Cancelar. A name left empty opens the lookup over the format list open
// under LISBAL (its rows with a blank APLICA).
#pragma once

#include <optional>
#include <string>

#include "accounting/cents.h"
#include "xbase/value.h"

namespace accounting {

struct FormatRequest {
  std::string name;  // upper case, trimmed
  int levels = 3;    // MAX_NIV
  std::string period;  // two digits: a consolidated balance sheet's period
  int32_t first_date = 0, last_date = 0;  // day numbers, 0 blank
  std::string first_period, last_period;  // two digits
};

bool GETNOMBAL1(FormatRequest& r);
bool GETNOMBAL2(FormatRequest& r, bool consolidated);
bool GETNOMBAL3(FormatRequest& r, bool consolidated);

// The amount typed for the line `text`; nullopt when the user cancelled.
std::optional<Cents> PEDIR_VALOR(const std::string& text);

void register_statement_format_dialogs();

}  // namespace accounting
