// The serial ports the point-of-sale scripts open (scanner, scale, customer
// display, cash drawer). A port name (COM1 .. COM6) leads through the port
// map to a device, opened raw and non-blocking with the line settings; the
// scripts then use the number the opening answers.
//
// Handles are this table's own numbers (1, 2, ...), never file descriptors,
// so a number a script makes up reaches no other file. A handle that is not
// open (0 when the opening failed) leaves every call without effect: a
// terminal without its scanner keeps selling by hand.
//
// A plain file as target (a display or a drawer written to a file) takes
// what is sent and never has anything to read.
#pragma once

#include <string>
#include <string_view>

#include "common/done.h"
#include "terminal/serial_port.h"

namespace common {

struct [[nodiscard]] OpenedPort {
  int handle = 0;   // 0 when not opened
  std::string why;  // the reason, for the user, when not opened
};

OpenedPort open_serial_port(std::string_view port, const SerialSettings& s);
bool serial_port_open(int handle);
// Sends every byte; a device that takes nothing for two seconds fails.
Done send_serial(int handle, std::string_view bytes);
// Bytes received and not read yet.
int serial_waiting(int handle);
// At most `n` of the bytes received, without waiting for more.
std::string read_serial(int handle, int n);
// Drops what was received and not read.
void flush_serial_input(int handle);
void close_serial_port(int handle);

// INIT_PORT, PORT_SEND, PORT_COUNT, PORT_READ, PORT_FLUSH, UNINT_PORT.
void register_serial_port_functions();

}  // namespace common
