// Printer ports: how a port name given to SET PRINTER TO (LPT1-3, PRN,
// COM1-6, with or without a trailing ":") becomes somewhere to send bytes.
//
// The runtime knows no ports itself. The terminal's port map installs a
// resolver; until one is installed, or when it cannot resolve a name, the
// port is not ready: ISPRINTER() is false and nothing is written to it.
// A PortSink receives the bytes of one printing in order; destroying it ends
// the printing (a queue job is handed over then). GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace xb {

class PortSink {
 public:
  virtual ~PortSink() = default;
  // False when the bytes could not be delivered.
  virtual bool write(std::string_view bytes) = 0;
};

struct PortResolver {
  // True when the port leads somewhere that can take output now.
  std::function<bool(const std::string& port)> ready;
  // Opens the port for one printing; nullptr when it is not ready.
  std::function<std::unique_ptr<PortSink>(const std::string& port)> open;
};

// Installs the resolver and returns the previous one (empty: none).
PortResolver set_port_resolver(PortResolver resolver);

// The canonical port name ("LPT1", "COM3"; "PRN" is "LPT1") of a name
// written as a port, or "" when the name is not a port (then it names a file).
std::string port_name(std::string_view name);

// Asks the installed resolver; false / nullptr without one.
bool port_ready(const std::string& port);
std::unique_ptr<PortSink> open_port(const std::string& port);

}  // namespace xb
