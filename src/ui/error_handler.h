// The program's error handler: every run-time error that the code does not
// trap itself reaches ERRORDIALOG at the failing operation, whose answer
// goes back to that operation.
//
// - Division by zero: the operation yields 0; no dialog, nothing logged.
// - A failed open held by another terminal or refused (OS code 32 or 5) and
//   a failed append lock, when the operation allows a default: the
//   network-error flag (NETERR) is set and the operation goes on with its
//   default; no dialog, nothing logged.
// - An error raised while the error dialog is showing ends the program
//   (exit code 1).
// - Otherwise the report is built, appended to the error log and the dialog
//   shown: "Reintentar" repeats the operation and "Omitir" lets it go on
//   with its default, both with every table still open as it was; only
//   "Salir" commits and closes every table (_FINAL) and ends the program
//   (xb::QuitRequest with exit code 1 leaves xb::raise).
// Not thread safe: GUI thread only.
#pragma once

#include "xbase/error.h"

namespace ui {

// ERRORSYS: installs ERRORDIALOG as the runtime's error handler.
void ERRORSYS();

// ERRORDIALOG: the handler itself.
xb::ErrorAction ERRORDIALOG(xb::Error& e);

// ERRORMESSAGE: the error's name as the report shows it.
std::string ERRORMESSAGE(const xb::Error& e);

// _FINAL: commits and closes every table and selects area 1. True.
bool _FINAL();

// Registers ERRORSYS, ERRORLINK, ABREERROR, _SHOWERROR, IMPERROR and
// _FINAL; calling again does nothing. Call it before any other module
// registers an ERRORSYS, so this one is installed.
void init_error_handler();

}  // namespace ui
