// Serial line settings of the scale and the barcode scanner, applied to an
// open terminal device through termios.
//
// Parity codes as the terminal parameters keep them: 0 none, 1 odd, 2 mark,
// 3 even. Stop bits 1, 1.5 or 2; Linux has no 1.5, so 1.5 sets 2 (what the
// line drivers of such devices accept). Data bits 5 to 8.
#pragma once

#include <termios.h>

#include <string>

namespace common {

struct SerialSettings {
  int speed = 9600;
  int data_bits = 7;
  int parity = 3;
  double stop_bits = 1;
};

// `base` with the settings put in (raw mode); false when the speed or the
// data bits are not supported.
bool serial_termios(const SerialSettings& s, termios& base);
// The settings a termios holds (stop bits 1 or 2).
SerialSettings settings_of(const termios& t);

// Applies the settings to `fd` in raw mode. Returns an empty text on
// success, else a message (speed or data bits not supported, device error).
std::string apply_serial_settings(int fd, const SerialSettings& s);
// The settings the device holds now. A pseudo-terminal keeps speed and stop
// bits but always reports 8 data bits without parity.
SerialSettings read_serial_settings(int fd);

}  // namespace common
