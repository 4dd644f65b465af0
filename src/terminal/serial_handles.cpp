#include "terminal/serial_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "common/failure_report.h"
#include "terminal/port_map.h"
#include "xbase/functions.h"
#include "xbase/print_port.h"
#include "xbase/std_args.h"

namespace common {

namespace {

struct OpenPort {
  int fd = -1;
  bool readable = true;  // false for a plain file
  std::string name;
};

// GUI thread only, as the scripts that use it.
std::map<int, OpenPort>& open_ports() {
  static std::map<int, OpenPort> ports;
  return ports;
}

const OpenPort* find_port(int handle) {
  const auto it = open_ports().find(handle);
  return it == open_ports().end() ? nullptr : &it->second;
}

int next_handle() {
  int h = 1;
  while (open_ports().count(h)) ++h;
  return h;
}

constexpr int kSendWaitMs = 2000;
// A read takes what is waiting, so a script asking for more than a line
// could hold gets no larger buffer than this.
constexpr int kMaxRead = 65536;

}  // namespace

OpenedPort open_serial_port(std::string_view port, const SerialSettings& s) {
  const std::string name = xb::port_name(port);
  const PortTarget target = port_target(name);
  if (target.kind == PortTarget::Kind::none)
    return {0, "El puerto " + std::string(port) + " no está listo: no figura en Puertos.map"};
  if (target.kind != PortTarget::Kind::device)
    return {0, "El puerto " + name + " lleva a una cola de impresión, no a un puerto serial"};
  struct stat st {};
  const bool exists = ::stat(target.where.c_str(), &st) == 0;
  // An unplugged device is missing from /dev: creating a file there would
  // swallow what is sent to it.
  if (!exists && target.where.rfind("/dev/", 0) == 0)
    return {0, "No se encontró el dispositivo " + target.where + " (" + name + "): revise que esté conectado"};
  const bool plain_file = !exists || S_ISREG(st.st_mode);
  const int flags = plain_file ? (O_WRONLY | O_CREAT | O_APPEND) : (O_RDWR | O_NONBLOCK);
  const int fd = ::open(target.where.c_str(), flags | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return {0, "No se pudo abrir " + target.where + " (" + name + "): " + std::strerror(errno)};
  if (::isatty(fd)) {
    const std::string why = apply_serial_settings(fd, s);
    if (!why.empty()) {
      ::close(fd);
      return {0, name + ": " + why};
    }
  }
  const int handle = next_handle();
  open_ports()[handle] = {fd, !plain_file, name};
  return {handle, {}};
}

bool serial_port_open(int handle) { return find_port(handle) != nullptr; }

Done send_serial(int handle, std::string_view bytes) {
  const OpenPort* p = find_port(handle);
  if (!p) return Done::failed("El puerto no está abierto");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(p->fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      return Done::failed("No se pudo enviar al puerto " + p->name + ": " + std::strerror(errno));
    pollfd w{p->fd, POLLOUT, 0};
    if (::poll(&w, 1, kSendWaitMs) <= 0)
      return Done::failed("El puerto " + p->name + " no recibe datos: el dispositivo no responde");
  }
  return {};
}

int serial_waiting(int handle) {
  const OpenPort* p = find_port(handle);
  int n = 0;
  if (!p || !p->readable || ::ioctl(p->fd, FIONREAD, &n) != 0) return 0;
  return n;
}

std::string read_serial(int handle, int n) {
  const OpenPort* p = find_port(handle);
  std::string out;
  if (!p || !p->readable || n <= 0) return out;
  out.resize(static_cast<size_t>(std::min(n, kMaxRead)));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t r = ::read(p->fd, out.data() + got, out.size() - got);
    if (r > 0) got += static_cast<size_t>(r);
    else if (r < 0 && errno == EINTR) continue;
    else break;  // nothing more waiting, or the device went away
  }
  out.resize(got);
  return out;
}

void flush_serial_input(int handle) {
  const OpenPort* p = find_port(handle);
  if (p && p->readable) ::tcflush(p->fd, TCIFLUSH);
}

void close_serial_port(int handle) {
  const auto it = open_ports().find(handle);
  if (it == open_ports().end()) return;
  ::close(it->second.fd);
  open_ports().erase(it);
}

namespace {

using xb::Value;

// A whole number of the arguments; anything but a number reads as 0, so a
// handle never set leaves the call without effect.
int whole_arg(const xb::Args& a, size_t i) {
  const Value& v = xb::arg(a, i);
  return v.is_num() ? static_cast<int>(xb::stdfn::to_count(v.n())) : 0;
}

int handle_arg(const xb::Args& a) { return whole_arg(a, 0); }

// INIT_PORT(cPort, nSpeed, nDataBits, nParity, nStopBits): the handle, or 0
// after telling the user why the port did not open.
Value INIT_PORT(xb::Args& a) {
  const Value& port = xb::arg(a, 0);
  const std::string name = port.is_str() ? port.s() : "";
  SerialSettings s;
  if (xb::arg(a, 1).is_num()) s.speed = whole_arg(a, 1);
  if (xb::arg(a, 2).is_num()) s.data_bits = whole_arg(a, 2);
  if (xb::arg(a, 3).is_num()) s.parity = whole_arg(a, 3);
  if (xb::arg(a, 4).is_num()) s.stop_bits = xb::arg(a, 4).n();
  std::string why;
  if (s.parity < 0 || s.parity > 3)
    why = "Paridad " + std::to_string(s.parity) + " no válida (0 ninguna, 1 impar, 2 marca, 3 par)";
  else if (s.stop_bits != 1 && s.stop_bits != 1.5 && s.stop_bits != 2)
    why = "Bits de parada no válidos (1, 1.5 o 2)";
  OpenedPort opened;
  if (why.empty()) {
    opened = open_serial_port(name, s);
    why = opened.why;
  }
  if (!why.empty()) report_failure("Abrir puerto " + name, why, xb::EG_OPEN);
  return Value::num(opened.handle);
}

// PORT_SEND(nHandle, cText): .T. when every byte went. A port that is not
// open (a terminal without the device) answers .F. without a message.
Value PORT_SEND(xb::Args& a) {
  const int handle = handle_arg(a);
  if (!serial_port_open(handle)) return Value::logical(false);
  const Value& text = xb::arg(a, 1);
  const Done sent = send_serial(handle, text.is_str() ? std::string_view(text.s()) : std::string_view());
  if (!sent) report_failure("Enviar al puerto", sent.why);
  return Value::logical(sent.ok);
}

Value PORT_READ(xb::Args& a) {
  return Value::str(read_serial(handle_arg(a), whole_arg(a, 1)));
}

}  // namespace

void register_serial_port_functions() {
  xb::register_functions({
      {"INIT_PORT", INIT_PORT},
      {"PORT_SEND", PORT_SEND},
      {"PORT_COUNT", [](xb::Args& a) { return Value::num(serial_waiting(handle_arg(a))); }},
      {"PORT_READ", PORT_READ},
      {"PORT_FLUSH", [](xb::Args& a) { flush_serial_input(handle_arg(a)); return Value(); }},
      {"UNINT_PORT", [](xb::Args& a) { close_serial_port(handle_arg(a)); return Value(); }},
  });
}

}  // namespace common
