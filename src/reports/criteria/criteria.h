// The criteria of a report, asked between the output choice and the range:
// sort order, level of detail, filters and special parameters, chosen by
// area (G_APL) and option (OPCION). They set the public report variables
// (OBJETOS, CONDICION, BLANCOS, RGO_FECHA, TITULO, ANCHO, CRITERIO, ...),
// position or filter the current table, and answer whether the report goes
// on: false when the user gave up. Scripts, which call them by name, read
// the same answer in SALIR or LCANCSELE. Filter texts name public variables
// that hold the typed values (criteria_tools.h).
#pragma once

namespace reports {

// The criteria of the current area and option; true when the report goes
// on (also when the launcher asked for none this once, lNoCrit).
[[nodiscard]] bool ask_criteria();
// The same by name, for scripts: skipped when they already gave up
// (LCANCSELE); SALIR set when the user gives up here.
void ZQCRIT();

[[nodiscard]] bool LAG_APL_CON();
[[nodiscard]] bool LAG_APL_GES();
[[nodiscard]] bool LAG_APL_DIR();
[[nodiscard]] bool LAG_APL_BAN();
[[nodiscard]] bool LAG_APL_INV();
// The receivables and payables criteria of the old text screens: text
// prompts and choices that leave the same variables as CRITCOBPAG1.
[[nodiscard]] bool LAG_APL_COB();

[[nodiscard]] bool CRITGES1();
[[nodiscard]] bool CRITGES2();
[[nodiscard]] bool CRITCOBPAG1();

// Movement sort on TRAINV: 1 date, 2 type and number, 3 item; 0 when left
// (SALIR is then true).
int ZQFECDOC();
[[nodiscard]] bool ZQCLANUM();
[[nodiscard]] bool ZQRESDET();

// The accounting certificate's extra filter CONDIC1 from the values typed
// in COD1/COD2, TIP1/TIP2 and NUM1/NUM2.
void build_certificate_filter();
// The stock movements listing: ZQFECDOC, then account, type and item.
[[nodiscard]] bool inventory_movement_criteria();

}  // namespace reports
