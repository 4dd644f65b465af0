// The first parallel port led to the receipt printer's serial port for the
// length of a point-of-sale report: what the receipt's scripts print to
// LPT1 reaches the receipt printer. Done on the printer stream's port
// resolver (the port map behind it), never by an operating-system command.
#pragma once

#include <string>

namespace reports {

// From now on LPT1 resolves as `serial_port` ("COM1".."COM6") does.
void redirect_first_parallel_port(const std::string& serial_port);
// LPT1 is itself again; nothing happens when it was not redirected.
void end_parallel_port_redirect();

}  // namespace reports
