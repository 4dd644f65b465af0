#include "reports/runner/output_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "common/messages.h"
#include "kit/msgbox.h"
#include "reports/criteria/report_vars.h"
#include "reports/runner/port_redirect.h"
#include "runner/script_runner.h"
#include "terminal/port_map.h"
#include "terminal/serial_port.h"
#include "terminal/terminal_params.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/paths.h"
#include "xbase/print_port.h"
#include "xbase/settings.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

constexpr const char* kPrinterOffline = "Impresora no esta en linea";

bool at_point_of_sale() { return number("CLAVPASS") == 37; }

// The terminal's folder inside the company may not exist yet on its first
// report; a folder that cannot be made is left to the file's own error.
void make_parent_folder(const std::string& file) {
  const std::filesystem::path parent = std::filesystem::path(xb::resolve_path(xb::alltrim_text(file))).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}


}  // namespace

std::string prepare_receipt_port(const std::string& port) {
  if (port.rfind("COM", 0) != 0) return {};
  const common::PortTarget target = common::port_target(port);
  if (target.kind != common::PortTarget::Kind::device) return {};
  const int fd = ::open(target.where.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "No se pudo abrir el puerto " + port + " (" + target.where + ")";
  std::string failure;
  if (::isatty(fd)) failure = common::apply_serial_settings(fd, {9600, 8, 0, 1});
  ::close(fd);
  return failure;
}

std::string report_port() { return common::PUERTO(static_cast<int>(number(at_point_of_sale() ? "P_LISPV" : "P_LIS"))); }

void ZQCONFIR(bool ask) {
  if (ask) common::ZQDECIS(common::kIdleText, false);
  else set_text("CONFORME", "S");
  set_flag("SALIR", text("CONFORME") == "N");
  if (flag("SALIR")) return;

  if (flag("IMPRE") && !flag("DISCO")) {
    const std::string port = report_port();
    // The receipt printer's serial line is set through termios and LPT1 is
    // led to it through the port resolver; nothing is ever run as a command.
    if (text("SAL_ARC") == "RPV40" && port.rfind("COM", 0) == 0) {
      if (const std::string failure = prepare_receipt_port(port); !failure.empty()) kit::msg_stop(failure);
      redirect_first_parallel_port(port);
    }
    while (!xb::isprinter(port)) {
      common::ZQDECIS(kPrinterOffline, false);
      if (text("CONFORME") == "N") {
        set_flag("IMPRE", false);
        xb::change_set(xb::_SET_PRINTFILE, Value::str(""));
        set_flag("SALIR", true);
        return;
      }
    }
    xb::change_set(xb::_SET_PRINTFILE, Value::str(port));
    xb::change_set(xb::_SET_PRINTER, Value::logical(true));
    xb::change_set(xb::_SET_CONSOLE, Value::logical(false));
  } else {
    xb::change_set(xb::_SET_CONSOLE, Value::logical(true));
    if (flag("DISCO")) {
      set_flag("IMPRE", true);
      xb::change_set(xb::_SET_CONSOLE, Value::logical(false));
      make_parent_folder(text("SAL_DSK"));
      xb::change_set(xb::_SET_ALTFILE, Value::str(text("SAL_DSK")), Value::logical(false));
      xb::change_set(xb::_SET_ALTERNATE, Value::logical(true));
    }
  }
  xb::settings().century = false;
}

void ZQPONFEC(int tab, int width) {
  xb::PrivateFrame frame("ZQPONFEC");
  frame.declare("TABULA", Value::integer(tab));
  frame.declare("ESPACIO", Value::integer(width));
  runner::EJECUTAR("ZQHEADER.ZQ");
}

void ZQTITULO() { runner::EJECUTAR("ZQCABEZA.ZQ"); }

}  // namespace reports
