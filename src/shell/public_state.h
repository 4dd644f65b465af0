// The process-wide state every subsystem reads: the PUBLIC variables and the
// TPublic containers created at start-up, their start values, the terminal
// parameters with their reset (the keyed store ESTATICA: runner/keyed_store.h).
//
// Each routine declares its names with their start values (a name listed
// without one starts as .F. when new and keeps its value when it exists);
// calling a routine again puts those start values back. Windows and dialogs
// of the GUI kit start as NIL or .F. until the kit creates them (the main
// window's pieces: window_objects.h). Not thread safe: GUI thread only.
#pragma once

namespace shell {

// User-interface publics and flags, the terminal parameters and the list of
// cached scripts `_FORM`; ends by calling OBJPUBLICO.
void PUBLICWIN();
// The TPublic containers and a few flags.
void OBJPUBLICO();
// Company, period, report, table-path, colour and printer publics; the table
// and date SETs; erases the commercial posting's lock files.
void VARIABPUBL();
// Puts the terminal parameters back to their start values, except the serial
// settings of the scale and the scanner and LPARMACBTP.
void INICIPARAM();

// The table, date and input SETs the program runs with: shared opens,
// deleted records hidden, four-digit "dd-mm-yyyy" dates, printer, console
// and bell off, wrap and read exit on, insert off, the break key ignored.
// Escape and the scoreboard are off at the very start and on (with epoch
// 1980) once the publics exist.
void set_program_defaults(bool publics_made);


}  // namespace shell
