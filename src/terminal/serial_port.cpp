#include "terminal/serial_port.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

namespace common {

namespace {

struct Speed {
  int baud;
  speed_t code;
};
constexpr Speed kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                             {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

constexpr tcflag_t kDataSizes[] = {CS5, CS6, CS7, CS8};

// Unix98 pseudo-terminals (/dev/pts, majors 136 to 143).
bool pseudo_terminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

}  // namespace

bool serial_termios(const SerialSettings& s, termios& t) {
  const Speed* speed = nullptr;
  for (const Speed& sp : kSpeeds)
    if (sp.baud == s.speed) speed = &sp;
  if (!speed || s.data_bits < 5 || s.data_bits > 8) return false;
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= kDataSizes[s.data_bits - 5] | CLOCAL | CREAD;
  switch (s.parity) {
    case 0: break;
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    default: t.c_cflag |= PARENB; break;
  }
  if (s.stop_bits > 1) t.c_cflag |= CSTOPB;
  cfsetispeed(&t, speed->code);
  cfsetospeed(&t, speed->code);
  return true;
}

SerialSettings settings_of(const termios& t) {
  SerialSettings s;
  s.speed = 0;
  for (const Speed& sp : kSpeeds)
    if (sp.code == cfgetospeed(&t)) s.speed = sp.baud;
  for (int i = 0; i < 4; ++i)
    if ((t.c_cflag & CSIZE) == kDataSizes[i]) s.data_bits = 5 + i;
  if (!(t.c_cflag & PARENB)) s.parity = 0;
  else if (t.c_cflag & CMSPAR) s.parity = 2;
  else if (t.c_cflag & PARODD) s.parity = 1;
  else s.parity = 3;
  s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
  return s;
}

std::string apply_serial_settings(int fd, const SerialSettings& s) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return std::string("Error en el puerto serial: ") + std::strerror(errno);
  if (!serial_termios(s, t))
    return "Velocidad o bits de datos no soportados: " + std::to_string(s.speed) + ", " + std::to_string(s.data_bits);
  if (tcsetattr(fd, TCSANOW, &t) == 0) return {};
  // A pseudo-terminal carries whole bytes: it has no data bits or parity,
  // and some kernels refuse them once it was set up (a port opened again).
  // It gets the speed and stop bits alone.
  if (errno == EINVAL && pseudo_terminal(fd)) {
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR);
    t.c_cflag |= CS8;
    if (tcsetattr(fd, TCSANOW, &t) == 0) return {};
  }
  return std::string("Error en el puerto serial: ") + std::strerror(errno);
}

SerialSettings read_serial_settings(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return {0, 0, 0, 0};
  return settings_of(t);
}

}  // namespace common
