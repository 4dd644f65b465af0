// The port map: where the port names of the text reports and the point of
// sale (LPT1..LPT3, COM1..COM6) lead on this machine.
//
// The map is a readable text file "Puertos.map", one line per port:
//
//   # comment
//   LPT1 = queue Oficina        a CUPS queue, sent as a raw job (lp -o raw)
//   COM1 = device /dev/ttyUSB0  a device or a plain file, written as is
//
// The terminal's own file in the company (G_CAMINO + USER + "Puertos.map")
// comes first; a port it does not name is looked up in the program folder's
// file. A port named by neither is not ready: nothing is sent and the
// caller gets a message. Bytes are never translated on the way.
//
// A line that cannot be read (a misspelt port "LTP2", a way other than
// queue or device, no target, a port named twice) leads nowhere; the user
// is told of it, by line, when the program starts and when the terminal's
// port setup opens, rather than at the first printing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

struct PortTarget {
  enum class Kind { none, queue, device };
  Kind kind = Kind::none;
  std::string where;  // queue name or device path
};

// The target of `port` (any case) in one map text.
PortTarget find_port_target(std::string_view map_text, std::string_view port);
// The target of `port` on this terminal (terminal file, then program folder).
PortTarget port_target(std::string_view port);
bool port_ready(std::string_view port);

// The faults of one map text, one per line that cannot be read, in file
// order: "línea 3: \"LTP2\" no es un puerto (LPT1 a LPT3, COM1 a COM6)".
std::vector<std::string> port_map_faults(std::string_view map_text);
// What to tell the user about this terminal's maps: the program folder's
// and, with `terminal_too`, the terminal's own in the company; empty when
// every line reads.
std::string port_map_report(bool terminal_too);
// Shows port_map_report in an alert when it is not empty.
void warn_port_map_faults(bool terminal_too);

// Sends `bytes` to the port. Returns an empty text on success, otherwise a
// message for the user (port not ready, device or queue refused).
std::string send_to_port(std::string_view port, std::string_view bytes);

// Makes the map the printer stream's way to its ports (SET PRINTER TO LPT1):
// a printing collects its bytes and hands them over whole when it ends, so
// a queue gets one raw job per printing. A delivery that fails is told to
// the user.
void install_port_printing();

}  // namespace common
