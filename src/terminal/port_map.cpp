#include "terminal/port_map.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/print_port.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

extern char** environ;

namespace common {

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string to_device(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return "No se pudo abrir " + path + ": " + std::strerror(errno);
  const bool ok = write_all(fd, bytes);
  const bool closed = ::close(fd) == 0;
  return ok && closed ? std::string() : "Error al escribir en " + path;
}

// A raw job through lp, without a shell: the queue name is one argument.
std::string to_queue(const std::string& queue, std::string_view bytes) {
  int pipe_fd[2];
  if (::pipe2(pipe_fd, O_CLOEXEC) != 0) return "No se pudo enviar a la cola " + queue;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[0], 0);
  std::vector<std::string> args = {"lp", "-s", "-d", queue, "-o", "raw"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fd[0]);
  if (rc != 0) {
    ::close(pipe_fd[1]);
    return "No se encontró el programa de impresión (lp) para la cola " + queue;
  }
  const bool ok = write_all(pipe_fd[1], bytes);
  ::close(pipe_fd[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "La cola de impresión " + queue + " rechazó el trabajo";
  return {};
}

}  // namespace

namespace {

// One line of a map as read; `fault` says why it leads nowhere.
struct MapLine {
  int number = 0;
  std::string port;  // upper case
  PortTarget target;
  std::string fault;
};

// The lines that say something (no blank lines, no comments).
std::vector<MapLine> read_map(std::string_view map_text) {
  std::vector<MapLine> out;
  std::istringstream lines{std::string(map_text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = xb::alltrim_text(line);
    if (text.empty() || text[0] == '#') continue;
    MapLine m;
    m.number = number;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
      m.fault = "falta \"=\" (se espera PUERTO = queue COLA o PUERTO = device RUTA)";
      out.push_back(std::move(m));
      continue;
    }
    const std::string name = xb::alltrim_text(text.substr(0, eq));
    m.port = xb::upper_text(name);
    const std::string rest = xb::alltrim_text(text.substr(eq + 1));
    const size_t sp = rest.find(' ');
    const std::string kind = xb::lower_text(rest.substr(0, sp));
    const std::string where = sp == std::string::npos ? std::string() : xb::alltrim_text(rest.substr(sp + 1));
    if (m.port.empty() || xb::port_name(m.port) != m.port)
      m.fault = "\"" + name + "\" no es un puerto (LPT1 a LPT3, COM1 a COM6)";
    else if (kind.empty())
      m.fault = "falta la salida de " + m.port + " (queue COLA o device RUTA)";
    else if (kind != "queue" && kind != "device")
      m.fault = "\"" + rest.substr(0, sp) + "\" no es una salida (queue o device)";
    else if (where.empty())
      m.fault = "falta " + std::string(kind == "queue" ? "la cola" : "el dispositivo") + " de " + m.port;
    else
      m.target = {kind == "queue" ? PortTarget::Kind::queue : PortTarget::Kind::device, where};
    out.push_back(std::move(m));
  }
  // The first line of a port is the one used.
  for (size_t i = 0; i < out.size(); ++i) {
    if (!out[i].fault.empty()) continue;
    for (size_t j = 0; j < i; ++j)
      if (out[j].fault.empty() && out[j].port == out[i].port) {
        out[i].fault = out[i].port + " ya figura en la línea " + std::to_string(out[j].number) + ", que es la que vale";
        break;
      }
  }
  return out;
}

std::string terminal_map_name() {
  const xb::Value folder = xb::var_exists("G_CAMINO") ? xb::get_var("G_CAMINO") : xb::Value();
  const xb::Value user = xb::var_exists("USER") ? xb::get_var("USER") : xb::Value();
  return (folder.is_str() ? folder.s() : "") + (user.is_str() ? user.s() : "") + "Puertos.map";
}

}  // namespace

PortTarget find_port_target(std::string_view map_text, std::string_view port) {
  const std::string wanted = xb::upper_text(xb::alltrim_text(port));
  for (const MapLine& m : read_map(map_text))
    if (m.fault.empty() && m.port == wanted) return m.target;
  return {};
}

std::vector<std::string> port_map_faults(std::string_view map_text) {
  std::vector<std::string> faults;
  for (const MapLine& m : read_map(map_text))
    if (!m.fault.empty()) faults.push_back("línea " + std::to_string(m.number) + ": " + m.fault);
  return faults;
}

std::string port_map_report(bool terminal_too) {
  struct File {
    std::string shown, path;
  };
  std::vector<File> files;
  if (terminal_too) {
    const std::string name = terminal_map_name();
    files.push_back({"de esta terminal (" + name + ")", xb::resolve_path(name)});
  }
  files.push_back({"de la carpeta del programa", xb::resolve_path("Puertos.map")});
  std::string report;
  for (const File& f : files) {
    const std::vector<std::string> faults = port_map_faults(read_text(f.path));
    if (faults.empty()) continue;
    if (!report.empty()) report += "\r\n\r\n";
    report += "El archivo de puertos " + f.shown + " tiene líneas que no se pueden usar:";
    for (const std::string& fault : faults) report += "\r\n   " + fault;
  }
  if (!report.empty()) report += "\r\n\r\nCorrija esas líneas: los puertos que nombran no imprimirán hasta entonces.";
  return report;
}

void warn_port_map_faults(bool terminal_too) {
  const std::string report = port_map_report(terminal_too);
  if (!report.empty()) kit::msg_alert(report, "Puertos.map");
}

PortTarget port_target(std::string_view port) {
  const std::string terminal = xb::resolve_path(terminal_map_name());
  for (const std::string& file : {terminal, xb::resolve_path("Puertos.map")}) {
    PortTarget t = find_port_target(read_text(file), port);
    if (t.kind != PortTarget::Kind::none) return t;
  }
  return {};
}

bool port_ready(std::string_view port) { return port_target(port).kind != PortTarget::Kind::none; }

namespace {

class MappedPortSink : public xb::PortSink {
 public:
  explicit MappedPortSink(std::string port) : port_(std::move(port)) {}
  ~MappedPortSink() override {
    const std::string problem = send_to_port(port_, bytes_);
    if (problem.empty()) return;
    try {
      xb::call_function("MSGSTOP", {xb::Value::str(problem), xb::Value::str("Impresión")});
    } catch (...) {
      // Ending a printing must not fail; the message is all that is lost.
    }
  }
  bool write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }

 private:
  std::string port_;
  std::string bytes_;
};

}  // namespace

void install_port_printing() {
  xb::set_port_resolver({[](const std::string& port) { return port_ready(port); },
                         [](const std::string& port) -> std::unique_ptr<xb::PortSink> {
                           if (!port_ready(port)) return nullptr;
                           return std::make_unique<MappedPortSink>(port);
                         }});
}

std::string send_to_port(std::string_view port, std::string_view bytes) {
  const PortTarget t = port_target(port);
  switch (t.kind) {
    case PortTarget::Kind::queue: return to_queue(t.where, bytes);
    case PortTarget::Kind::device: return to_device(t.where, bytes);
    case PortTarget::Kind::none: break;
  }
  return "El puerto " + std::string(port) + " no está listo (no figura en Puertos.map)";
}

}  // namespace common
