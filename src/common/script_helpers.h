// Small helpers that scripts and validation texts call: evaluate a text,
// loop over texts, the installation's check hook and a record wait.
#pragma once

#include <string>

#include "xbase/value.h"

namespace common {

// True for an empty text, else the text's value as an expression.
xb::Value EVALUA(const std::string& text);
// Evaluates `action` while `condition` evaluates true. The action is
// usually a list in braces, whose elements run in order as the loop body.
void CICLO(const std::string& action, const std::string& condition);
// For a text beginning ".f." (any case): runs the check script "ZQCHECK"
// with NO_SEGUIR false and returns true unless the script set NO_SEGUIR
// true. Any other text returns false at once. The text itself is never
// evaluated: it may come from a file.
bool CHEKPAS(const std::string& text);
// Runs the installation's check script "ZQCHECK", read afresh (its cached
// text dropped before and after), with NO_SEGUIR false; true unless the
// script set NO_SEGUIR true.
bool check_script_allows();
// Waits until the current record can be locked (another terminal is
// writing it) and releases it at once; nothing at the end of the table.
void READCUR();

}  // namespace common
