/*
 * Sends text to three streams held in one process-wide Streams record: the console through an
 * installed writer, the printer (a file, or a port sink opened on demand) and the alternate file.
 * qout and qqout send text to every stream that is switched on, while devpos and devout choose
 * between the printer and the console by the device setting. The printer's row and col count what
 * has been sent, so PROW/PCOL and DEVPOS can move the head with line feeds, bare carriage returns
 * and blanks. change_stream_set reads a setting before it changes it, so callers get the previous
 * value back.
 */
#include "xbase/output_streams.h"

#include <memory>

#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/output_file.h"
#include "xbase/print_port.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace xb {

namespace {

// Every stream ends lines with CR LF, so files written here read as DOS text.
constexpr std::string_view kNewLine = "\r\n";
constexpr const char* kDefaultPort = "LPT1";

// The printer: a file, or a port opened on first use. Invariant: at most
// one of `file` and `port` is set; `name` is what SET PRINTER TO was given.
struct Printer {
  std::string name;
  std::string port_name = kDefaultPort;  // "" when the printer is a file
  std::unique_ptr<OutputFile> file;
  std::unique_ptr<PortSink> port;
  int row = 0, col = 0;
};

// At start the console is on and the device is SCREEN; the printer and alternate switches are off
// and no alternate file is open.
struct Streams {
  bool console = true;
  bool printer_on = false;
  bool alternate_on = false;
  std::string device = "SCREEN";
  ConsoleWriter console_writer;
  Printer printer;
  std::string alt_name;
  std::unique_ptr<OutputFile> alt;
};

// A function-local static is built on first call, so any output call can reach the streams
// whatever order globals start in.
Streams& streams() {
  static Streams s;
  return s;
}

// Any device text starting with "PRIN" counts, though change_stream_set only ever stores "PRINTER"
// or "SCREEN".
bool device_is_printer() { return upper_text(streams().device).rfind("PRIN", 0) == 0; }

void to_console(std::string_view bytes) {
  if (streams().console_writer) streams().console_writer(bytes);
}

// Sends bytes to the printer as they are, opening its port when needed. A
// port that refuses bytes it had taken goes to the error handler.
void to_printer(std::string_view bytes) {
  Printer& p = streams().printer;
  if (p.file) {
    p.file->write(bytes);
    return;
  }
  // The port opens here, on first write, only when the printer is not a file (port_name empty) and
  // no port is held; a failed open leaves it null and the next write tries again.
  if (!p.port && !p.port_name.empty()) p.port = open_port(p.port_name);
  if (!p.port) return;  // not ready (or a file that did not open): ISPRINTER() says so
  // Each Retry sends the whole of `bytes` again; any other answer drops them.
  while (!p.port->write(bytes)) {
    Error e;
    e.gen_code = EG_PRINT;
    e.description = "Impresora no esta en linea " + p.port_name;
    e.operation = "?";
    e.can_retry = true;
    e.can_default = true;
    if (raise(e) != ErrorAction::Retry) return;
  }
}

void printer_text(std::string_view text) {
  to_printer(text);
  // col counts bytes sent, so control characters in the text also advance it.
  streams().printer.col += static_cast<int>(text.size());
}

int printer_margin() {
  const Value m = get_set(_SET_MARGIN);
  return m.is_num() && m.n() > 0 ? static_cast<int>(m.n()) : 0;
}

void printer_new_line() {
  Printer& p = streams().printer;
  to_printer(kNewLine);
  ++p.row;
  p.col = 0;
  // The margin blanks follow the CR LF, so they lead the new line: with SET MARGIN 5 the head ends
  // at col 5.
  if (int m = printer_margin()) printer_text(std::string(static_cast<size_t>(m), ' '));
}

void close_printer() {
  Printer& p = streams().printer;
  p.file.reset();
  p.port.reset();  // ends the printing on the port
}

void open_printer(const std::string& name, bool additive) {
  Printer& p = streams().printer;
  // The old file or port is released first, so a failed open leaves no printer at all.
  close_printer();
  p.name = name;
  const std::string trimmed = alltrim_text(name);
  // A blank name selects LPT1, but the else-if below does not open it; it opens on the first
  // write.
  const std::string port = trimmed.empty() ? std::string(kDefaultPort) : port_name(trimmed);
  p.port_name = port;
  // An empty result from port_name means the name is not a port, so it is taken as a file with
  // ".prn" as default extension.
  if (port.empty()) p.file = OutputFile::open(trimmed, ".prn", additive);
  else if (!trimmed.empty()) p.port = open_port(port);
}

void open_alternate(const std::string& name, bool additive) {
  Streams& s = streams();
  s.alt.reset();
  s.alt_name = name;
  const std::string trimmed = alltrim_text(name);
  // A blank name only closes the alternate file.
  if (!trimmed.empty()) s.alt = OutputFile::open(trimmed, ".txt", additive);
}

void write_text(std::string_view text, bool new_line) {
  Streams& s = streams();
  // A QOUT writes its new line before the text, so a line is ended only when the next QOUT starts.
  if (s.console) {
    if (new_line) to_console(kNewLine);
    to_console(text);
  }
  if (s.printer_on) {
    if (new_line) printer_new_line();
    printer_text(text);
  }
  if (s.alternate_on && s.alt) {
    if (new_line) s.alt->write(kNewLine);
    s.alt->write(text);
  }
}

}  // namespace

ConsoleWriter set_console_writer(ConsoleWriter writer) {
  ConsoleWriter old = std::move(streams().console_writer);
  streams().console_writer = std::move(writer);
  return old;
}

void qout(std::string_view text) { write_text(text, true); }
void qqout(std::string_view text) { write_text(text, false); }

std::string printed_text(const Value& v) {
  switch (v.type()) {
    case Type::Char:
    case Type::Memo: return v.s();
    case Type::Num: return transform_value(v, "");
    case Type::Date: return day_to_text(v.d());
    case Type::Logical: return v.l() ? ".T." : ".F.";
    case Type::Nil: return "NIL";
    case Type::Array: return "{...}";
    case Type::Block: return "{||...}";
    case Type::Object: return v.o() ? v.o()->class_name() : std::string("NIL");
  }
  return {};
}

void devpos(int row, int col) {
  if (!device_is_printer()) return;
  Printer& p = streams().printer;
  // A row above the head ejects, which resets to 0,0, then line feeds reach the row: head at row
  // 10, devpos(3, 0) sends a form feed and three CR LF.
  if (row < p.row) eject();
  while (p.row < row) {
    to_printer(kNewLine);
    ++p.row;
    p.col = 0;
  }
  // The target column includes the margin; if the head is already past it, a bare CR returns to
  // column 0 on the same row, then blanks pad: margin 2, col 5, head at 10 gives CR and 7 blanks.
  const int target = col + printer_margin();
  if (target < p.col) {
    to_printer("\r");
    p.col = 0;
  }
  if (target > p.col) printer_text(std::string(static_cast<size_t>(target - p.col), ' '));
}

void devout(std::string_view text) {
  if (device_is_printer()) printer_text(text);
  else to_console(text);
}

void eject() {
  to_printer("\x0C");
  setprc(0, 0);
}

int prow() { return streams().printer.row; }
int pcol() { return streams().printer.col; }

void setprc(int row, int col) {
  streams().printer.row = row;
  streams().printer.col = col;
}

// A given port is checked by name only and leaves the current printer alone; an open file or port
// counts as ready without a check.
bool isprinter(const std::string& port) {
  const Printer& p = streams().printer;
  if (!port.empty()) {
    const std::string canonical = port_name(port);
    return !canonical.empty() && port_ready(canonical);
  }
  if (p.file || p.port) return true;
  return !p.port_name.empty() && port_ready(p.port_name);
}

bool is_stream_set(int n) {
  switch (n) {
    case _SET_CONSOLE:
    case _SET_PRINTER:
    case _SET_ALTERNATE:
    case _SET_DEVICE:
    case _SET_PRINTFILE:
    case _SET_ALTFILE: return true;
    default: return false;
  }
}

Value stream_set(int n) {
  const Streams& s = streams();
  switch (n) {
    case _SET_CONSOLE: return Value::logical(s.console);
    case _SET_PRINTER: return Value::logical(s.printer_on);
    case _SET_ALTERNATE: return Value::logical(s.alternate_on);
    case _SET_DEVICE: return Value::str(s.device);
    case _SET_PRINTFILE: return Value::str(s.printer.name);
    case _SET_ALTFILE: return Value::str(s.alt_name);
    default: return Value();
  }
}

Value change_stream_set(int n, const Value& v, const Value& additive) {
  Value old = stream_set(n);
  Streams& s = streams();
  // Only a logical .T. appends; NIL or any other type creates the file afresh.
  const bool append = additive.is_logical() && additive.l();
  switch (n) {
    case _SET_CONSOLE: logical_switch_value(v, s.console); break;
    case _SET_PRINTER: logical_switch_value(v, s.printer_on); break;
    case _SET_ALTERNATE: logical_switch_value(v, s.alternate_on); break;
    case _SET_DEVICE:
      // After trimming, any text starting with "PRIN" in any case becomes "PRINTER", any other
      // text "SCREEN".
      if (v.is_str()) s.device = upper_text(alltrim_text(v.s())).rfind("PRIN", 0) == 0 ? "PRINTER" : "SCREEN";
      break;
    case _SET_PRINTFILE:
      if (v.is_str()) open_printer(v.s(), append);
      break;
    case _SET_ALTFILE:
      if (v.is_str()) open_alternate(v.s(), append);
      break;
    default: break;
  }
  return old;
}

}  // namespace xb
