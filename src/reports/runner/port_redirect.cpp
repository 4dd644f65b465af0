#include "reports/runner/port_redirect.h"

#include <optional>

#include "xbase/print_port.h"

namespace reports {

namespace {

struct Redirect {
  std::string target;
  xb::PortResolver inner;  // the resolver put back when the redirect ends
};

std::optional<Redirect>& active() {
  static std::optional<Redirect> r;
  return r;
}

std::string routed(const std::string& port) {
  const auto& r = active();
  return r && port == "LPT1" ? r->target : port;
}

}  // namespace

void redirect_first_parallel_port(const std::string& serial_port) {
  auto& r = active();
  if (r) {
    r->target = serial_port;
    return;
  }
  r = Redirect{serial_port, {}};
  r->inner = xb::set_port_resolver(
      {[](const std::string& port) {
         const auto& inner = active()->inner;
         return inner.ready && inner.ready(routed(port));
       },
       [](const std::string& port) -> std::unique_ptr<xb::PortSink> {
         const auto& inner = active()->inner;
         return inner.open ? inner.open(routed(port)) : nullptr;
       }});
}

void end_parallel_port_redirect() {
  auto& r = active();
  if (!r) return;
  xb::set_port_resolver(r->inner);
  r.reset();
}

}  // namespace reports
