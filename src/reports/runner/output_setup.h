// Where a report's lines go, set up before the walk, and the two shared
// heading scripts its page-header parts print.
//
// ZQCONFIR reads the output choice that the output script left (IMPRE,
// DISCO, SAL_DSK, P_LIS / P_LISPV) and switches the output streams: to the
// printer port, or to the spool file SAL_DSK through the alternate stream
// with the console off, or to the console. Years show with two digits for
// the run.
#pragma once

#include <string>

namespace reports {

// `ask`: ask first with ZQDECIS whether to go on (the runner does not).
// SALIR is true when the run must not go on.
void ZQCONFIR(bool ask = true);

// Runs "ZQHEADER.ZQ" (date and page lines) with the privates TABULA and
// ESPACIO set to the tab position and the width.
void ZQPONFEC(int tab, int width);
// Runs "ZQCABEZA.ZQ" (title lines).
void ZQTITULO();

// The point-of-sale receipt output ("RPV40") on a serial port: the device
// the port map names is set to 9600 baud, no parity, 8 data bits, 1 stop
// bit through termios. Returns an empty text, or the reason it failed.
std::string prepare_receipt_port(const std::string& port);

// The printer port of the text reports: PUERTO(P_LISPV) at the point of
// sale (CLAVPASS 37), else PUERTO(P_LIS).
std::string report_port();

}  // namespace reports
