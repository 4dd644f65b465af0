// The tables of the program folder that the start-up itself makes or reads:
// the invoice-definition table recreated empty at each start and the
// printer-code table loaded into ACODIGOS. (The company catalogue, the
// printer table and the special customers' table belong to VARIABPUBL and
// CHECKCLIESP.)
//
// Before it reads or writes anything, the start checks what it cannot run
// without: that the program folder takes new files, and that every table of
// the program folder the start and the login read opens as a table. Both
// checks only read, so a start that ends on them leaves every file as it was.
#pragma once

#include <optional>

#include "shell/fatal_start.h"
#include "xbase/value.h"

namespace shell {

// "ZQdeffac.org", one field LINEA C 250, made empty. Left alone while
// another terminal has it open.
void recreate_deffac();

// {CODCHAR, TYPE} of every record of "CODCHAR.DBF", in file order; an
// empty list when the handler let the start go on without the table.
xb::Value load_printer_codes();

// The first fault of the program folder: it takes no new file (read-only
// folder or disk, no permission, disk full), or one of the start's tables
// is there but does not open as a table (damaged, truncated, not a table).
// A table that is missing is left to the start's own messages and defaults;
// one held by another terminal is not a fault.
std::optional<StartFileFault> check_program_folder();

}  // namespace shell
