// The error log: the table "Error.Dbf" in the folder "Error" under the
// current folder (fields Fecha D, Hora C 8, Error C 50, Texto M; index bag
// "Error" with the tag "Err_DDHH" on DtoS(Fecha) + Hora), shared by every
// terminal that runs from the same folder. Each error appends one record
// under that record's lock; nothing ever removes records.
#pragma once

#include <string>

namespace ui {

// The folder of the log: "<current folder>/Error", created when missing;
// when it cannot be made the user is told and the current folder serves.
std::string error_log_folder();

// ABREERROR: opens the log shared under the alias ERROR (creating the table
// and building its index when missing) unless an area ERROR is open; the
// area stays selected. False when the log cannot be opened.
bool ABREERROR();

// Appends one entry (today, the time now) and leaves the log as it found
// it: closed, unless an area ERROR was already open. Any failure while
// writing is swallowed (false), so logging never hides the error itself;
// errors raised meanwhile abandon the write instead of reaching the handler.
bool append_error_log(const std::string& name, const std::string& text);

// The runtime's trace log: "Trace.log" in the current folder (the program
// folder for the whole run), which every start of the program erases, so it
// holds this run's errors only. The handler writes one line per run-time
// error before it settles anything, the silent ones included; the file is
// UTF-8 text with CR LF line ends, read by people at a terminal. The file stops
// growing at kTraceLimit bytes: an expression that divides by zero on every
// record of a large table must not fill the disk. Failures are ignored.
constexpr const char* kTraceFile = "Trace.log";
constexpr long long kTraceLimit = 4LL * 1024 * 1024;
void append_trace_line(const std::string& line);
// True once the trace log reached kTraceLimit: callers skip building lines.
bool trace_full();

}  // namespace ui
