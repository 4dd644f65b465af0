// The small text-mode helpers that report and grid code still calls:
// printer codes written in hexadecimal, a message on the text screen, the
// refresh of a text-mode grid, the spool-file viewer, and two diagnostics.
#pragma once

#include <string>

#include "xbase/value.h"

namespace common {

// Pairs of hexadecimal digits ("1B45") as the bytes they encode. A pair
// that is not hexadecimal, or an odd digit at the end, is an error
// (EG_ARG) for the error handler rather than a wrong control code.
std::string HEX(const std::string& text);
// The text at row 23, column 27 of the text screen in white on blue.
std::string MENSJ(const std::string& text);
// After a key change: the grid refreshes and its cursor moves up to the row
// of the current record (messages REFRESHALL, FORCESTABLE, UP, ROWPOS).
void FRESHORDEN(const xb::Value& grid);
// Shows the file named in B_TXT in the viewer LEAME when the program has
// one; otherwise tells the user the viewer is not available.
void EDITAR();
// Available memory on the message bar.
void MEMORIAD();
// The visible memory variables with their values on the text screen, then
// a key wait.
void CHECKVARPRIVATE();

void register_report_text_helpers();

}  // namespace common
