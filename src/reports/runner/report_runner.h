// The report runner: one option function fills the public report
// variables and calls ZQCUERPO, which asks where the output goes, the
// area's criteria and the range, walks the current table while CONDICION
// holds, calls the report's parts by name (ZQH, ZQD, ZQP, ZQF + XTEMP) and
// pages, and at the end sends the spool file to the printer port and to the
// viewer.
//
// Invariants of a run:
// - the page check runs before each record, never inside a part;
// - Esc waiting in the keyboard buffer ends the walk after the record in
//   hand: no final totals, no port printing, the partial spool is shown;
// - whatever way the run ends, SAL_CRI is empty again (".T." and blanks),
//   ZQ_RANGO true, the output files closed, the console as it was, four-
//   digit years and no filter left on the table.
#pragma once

#include <string>

namespace reports {

void ZQCUERPO();

// A part of the running report by name: the registered routine, or else the
// script of that name (reports an installation adds as scripts).
void run_part(const std::string& name);
// Makes `name` callable as such a part without running it.
void ensure_part(const std::string& name);

// The closure in the public `name` (MARIZQ, _FIN), when there is one.
void call_closure(const char* name, bool with_width);

}  // namespace reports
