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
//   (exit code 1), after saying why on standard error and in the trace log.
// - Otherwise the report is built, appended to the error log and the dialog
//   shown: "Reintentar" repeats the operation and "Omitir" lets it go on
//   with its default, both with every table still open as it was; only
//   "Salir" commits and closes every table (_FINAL) and ends the program
//   (xb::QuitRequest with exit code 1 leaves xb::raise). Before the main
//   window's event loop runs, "Reintentar" ends the program as "Salir" does,
//   after a message (MSGSTOP) that says so.
// Every error, the silent ones too, first leaves a line in the trace log
// (see append_trace_line).
// Not thread safe: GUI thread only.
#pragma once

#include "xbase/error.h"
#include "xbase/value.h"

namespace ui {

// ERRORSYS: installs ERRORDIALOG as the runtime's error handler.
void ERRORSYS();

// ERRORDIALOG: the handler itself.
xb::ErrorAction ERRORDIALOG(xb::Error& e);

// ERRORMESSAGE: the error's name as the report shows it.
std::string ERRORMESSAGE(const xb::Error& e);

// The same by name, given an error object (error_object.h). ERRORDIALOG
// answers as the failing operation takes it: 0 for a division by zero, .F.
// to go on with the default, .T. to retry; Salir ends the program.
xb::Value ERRORDIALOG_by_name(xb::Args& a);
xb::Value ERRORMESSAGE_by_name(xb::Args& a);

// Whether the main window's event loop is running (Reintentar is only
// honoured then).
bool main_loop_running();

// _FINAL: commits and closes every table and selects area 1. True.
bool _FINAL();

// Registers ERRORSYS, ERRORLINK, ERRORDIALOG, ERRORMESSAGE, ABREERROR,
// _SHOWERROR, IMPERROR and _FINAL; calling again does nothing. init_ui calls
// it before any other module registers routines, so this ERRORSYS is the
// one the program installs.
void init_error_handler();

}  // namespace ui
