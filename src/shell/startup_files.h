// The tables of the program folder that the start-up itself makes or reads:
// the invoice-definition table recreated empty at each start and the
// printer-code table loaded into ACODIGOS. (The company catalogue, the
// printer table and the special customers' table belong to VARIABPUBL and
// CHECKCLIESP.)
#pragma once

#include "xbase/value.h"

namespace shell {

// "ZQdeffac.org", one field LINEA C 250, made empty. Left alone while
// another terminal has it open.
void recreate_deffac();

// {CODCHAR, TYPE} of every record of "CODCHAR.DBF", in file order; an
// empty list when the handler let the start go on without the table.
xb::Value load_printer_codes();

}  // namespace shell
