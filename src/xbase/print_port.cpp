/*
 * Canonicalizes names written as printer ports and passes readiness checks and opening to one
 * process-wide PortResolver, which set_port_resolver swaps. port_ready and open_port read it on
 * each call; an empty resolver function gives false or nullptr.
 */
#include "xbase/print_port.h"

#include "xbase/std_strings.h"

namespace xb {

namespace {

PortResolver& resolver() {
  static PortResolver r;
  return r;
}

}  // namespace

PortResolver set_port_resolver(PortResolver r) {
  PortResolver old = std::move(resolver());
  resolver() = std::move(r);
  return old;
}

std::string port_name(std::string_view name) {
  std::string n;
  for (char c : name)
    if (c != ' ') n += c;
  n = upper_text(n);
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n == "PRN") return "LPT1";  // the DOS name of the first parallel port
  // A port is three letters and one digit: " LPT2: " reaches here as "LPT2", while "COM7" or
  // "LPT10" give "".
  if (n.size() != 4) return {};
  const std::string_view kind(n.data(), 3);
  const char d = n[3];
  if (kind == "LPT" && d >= '1' && d <= '3') return n;
  if (kind == "COM" && d >= '1' && d <= '6') return n;
  return {};
}

bool port_ready(const std::string& port) {
  const PortResolver& r = resolver();
  return r.ready ? r.ready(port) : false;
}

std::unique_ptr<PortSink> open_port(const std::string& port) {
  const PortResolver& r = resolver();
  return r.open ? r.open(port) : nullptr;
}

}  // namespace xb
