// The command dispatcher of the text-form record screens and the
// external-programs list.
//
// A text-form screen shows one slice of a table (the records whose key
// begins with M_APLICA; BORDE1 and BORDE2 are texts that are true before
// and after the slice). The area's own routines are found by name: a
// prefix ("ZQMAS", "ZQDIS", "ZQINC", ...) run through the action runner
// RUN_ (a block given the prefix), or prefix + G_APL when there is none.
#pragma once

#include "xbase/value.h"

namespace common {

// Dispatches MENUH: 1 add, 2 modify, 3 delete, 4 search, 5 next,
// 6 previous, 7 list; 0 and 8 leave. `runner` NIL means RUN_.
void EDCCASE(const xb::Value& runner = {});
// Shows the current page through the area's "ZQDDT", keeping the record.
void ZQDIS(const xb::Value& runner = {});
// Lists the slice page by page through "ZQDDT", pausing after each page
// (SEGUIR "N" stops); ends on the last record shown.
void ZQLST(const xb::Value& runner = {});
// The external-programs list ZQRUN.DBF: the chosen row's DRIVE, PATH and
// ORDEN go into XDRIVE, XPATH and XORDEN. It never starts a program.
void ZQINI46();

}  // namespace common
