// OEMTOANSI: texts stored in the DOS code page 850 shown in the program's
// CP1252. A text is taken as OEM only when one of its bytes lies in 129..168
// (is_oem), the range where the accented letters of code page 850 sit and
// CP1252 has few printable characters; any other text is returned as it is,
// so CP1252 accents pass untouched. The conversion keeps the length: every
// byte maps to one byte (box drawing characters, which CP1252 lacks, become
// their ASCII look-alikes), bytes below 128 and embedded zeros stay.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace ui {

bool is_oem(std::string_view text);
// The byte-for-byte conversion, whatever the text holds.
std::string oem_to_ansi_bytes(std::string_view text);
// OEMTOANSI: converted when is_oem, else unchanged; a non-text gives "".
std::string OEMTOANSI(const xb::Value& text);
std::string OEMTOANSI(std::string_view text);

void register_oem_functions();

}  // namespace ui
