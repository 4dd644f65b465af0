// Paging of the text reports: start a page, end a page, and end it early
// when a block of lines would not fit. They work on the running report's
// variables: IMPRE (.T. printer or file, .F. screen), CONTLIN (line on the
// page), MAXLIN (last line), PAG (page number), ENCABEZADO (name of the
// page-header routine), NO_SALIR (.T. while the report goes on), SI_TOTALF
// (print the final totals) and SEGUIR (the screen pause's answer).
#pragma once

namespace common {

// CONTLIN := 1, PAG + 1; on the screen clears it (the whole screen on the
// first page, rows 7 down on later ones), when printing shows "Página n" on
// the message bar; then runs the routine named in ENCABEZADO.
void COMIENZO();
// On the screen: the pause (ZQPAUSA, console output off meanwhile); "N"
// stops the report without its final totals. When printing: a form feed,
// unless the report has stopped or the table is at its end.
void SALTAR_PAG();
// When no more than `lines` lines are left on the page and the report goes
// on: ends the page and, unless Esc was the last key (an Esc is then put
// back for the report's loop) or the pause stopped the report, starts the
// next one.
void SALTAR_MEDIO(int lines);

void register_report_paging_functions();

}  // namespace common
