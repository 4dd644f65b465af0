// The capture of the serial numbers of a purchase line (the dialog
// "DLG_SERIES", "Números de Serie"): one a unit of a serial-numbered item,
// kept in the terminal's serial work table (serial_numbers.h).
#pragma once

#include <cstdint>

namespace purchases {

// Asks the serial numbers of work line `line` (BUFFER's record) when its
// item is serial-numbered and the document is a purchase (not an order);
// the line's own are offered again for a change. True when there was
// nothing to ask or they were accepted; false when the user gave up (the
// line keeps what it had, and the finish asks for the missing ones).
bool capture_line_serials(uint32_t line);

void register_serial_functions();

}  // namespace purchases
