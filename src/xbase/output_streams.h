// The output streams of the runtime: the console, the printer and the
// alternate file, and the xBase output operations over them.
//
// Where output goes:
// - QOUT/QQOUT (the "?" and "??" of the program and every line a script
//   prints) go to the console while SET CONSOLE is on, to the printer while
//   SET PRINTER is on, and to the alternate file while SET ALTERNATE is on
//   and one is open;
// - DEVPOS/DEVOUT (@...SAY) go to the printer under SET DEVICE TO PRINTER,
//   else to the console whatever SET CONSOLE says;
// - EJECT writes a form feed (CHR(12)) to the printer.
// The printer is the file or the port named by SET PRINTER TO; with none
// named it is the port LPT1. A port is reached through the resolver of
// print_port.h; while it resolves to nothing the port is not ready, ISPRINTER()
// is false and what would go to it is dropped. Lines end with CR LF; SET
// MARGIN puts that many blanks before every printer line.
//
// PROW()/PCOL() follow the printer head: a new line adds one row, EJECT
// goes back to 0,0, SETPRC sets them. DEVPOS to a row above the head ejects
// first. The console is a writer the program installs; with none, console
// output is dropped. One set of streams per process; GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

// Receives console output as written (CR LF between lines). Returns the
// previous writer.
using ConsoleWriter = std::function<void(std::string_view bytes)>;
ConsoleWriter set_console_writer(ConsoleWriter writer);

// QOUT: a new line, then the text. QQOUT: the text where the last one ended.
void qout(std::string_view text);
void qqout(std::string_view text);
// The text a value shows as when printed: numbers as STR shows them, dates
// in the date format, logicals ".T."/".F.", NIL "NIL".
std::string printed_text(const Value& v);

// @ row, col SAY: moves to the place on the current device, then writes.
void devpos(int row, int col);
void devout(std::string_view text);

void eject();
int prow();
int pcol();
void setprc(int row, int col);

// ISPRINTER(): the printer named by SET PRINTER TO (or `port` when given)
// can take output now. A printer set to a file is always ready.
bool isprinter(const std::string& port = {});

// The SET switches the streams own: CONSOLE, PRINTER, ALTERNATE, DEVICE,
// PRINTFILE and ALTFILE. Setting PRINTFILE or ALTFILE to a name closes the
// previous file or port and opens the new one, appended to when `additive`
// is .T.; "" just closes. A value of the wrong type changes nothing.
bool is_stream_set(int n);
Value stream_set(int n);
Value change_stream_set(int n, const Value& value, const Value& additive = {});

}  // namespace xb
