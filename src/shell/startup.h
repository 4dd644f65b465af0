// The program's start and end: the entry procedure INICIO, which turns a bare
// process into the running program (checks of the program folder, the
// process-wide publics and containers, the start-up script, one instance per
// program folder, the special customer, the splash, the login and the main
// window), and the exit procedure FINAL$ that runs however the process ends.
//
// The current folder is the program folder for the whole run. Routines of
// other modules are reached by name, and one that is not registered is
// skipped (see the table in startup.cpp). GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "shell/product.h"

namespace shell {

// INICIO, then FINAL$ however INICIO ended; returns the exit status (0, or
// the status a quit asked for). The program's main() calls this.
int run_program(std::string_view argument);

// INICIO(argument): the argument is the terminal identity, empty when none.
// Returns when the main window closes, a second instance handed over to the
// first, or (xb::QuitRequest) a fatal start path ended the start.
void INICIO(std::string_view argument);

// FINAL$: erases the company's migration guard, signs the terminal off from
// the company it entered (GNEXIT, by name), closes every table and window.
// Safe to run after any start, complete or not.
void FINAL_();

// Brings the running instance's main window to the front: this process's
// own when it is the one running, else the first instance's (asked through
// the single-instance channel).
void SHOWAPPLICATION();

// The non-modal splash kept in ODLGMSGINI; replaces one already shown.
void DLGMENINI(std::string_view text = "Procesando. Por favor espere...");
void close_splash();
bool splash_open();

// Registers INICIO's routines by name (FINAL$, SHOWAPPLICATION,
// DLGMENINI, USETHEWHEEL, GETN, COMPILA, OLEUNINITIALIZE); again: nothing.
void register_startup_functions();

}  // namespace shell
