// The criteria of a report, asked between the output choice and the range:
// sort order, level of detail, filters and special parameters, chosen by
// area (G_APL) and option (OPCION). They set the public report variables
// (OBJETOS, CONDICION, BLANCOS, RGO_FECHA, TITULO, ANCHO, CRITERIO, ...),
// position or filter the current table, and set SALIR or LCANCSELE when
// the user gives up. Filter texts name public variables that hold the
// typed values (criteria_tools.h).
#pragma once

namespace reports {

void ZQCRIT();

void LAG_APL_CON();
void LAG_APL_GES();
void LAG_APL_DIR();
void LAG_APL_BAN();
void LAG_APL_INV();
// The receivables and payables criteria of the old text screens: text
// prompts and choices that leave the same variables as CRITCOBPAG1.
void LAG_APL_COB();

void CRITGES1();
void CRITGES2();
void CRITCOBPAG1();

// Movement sort on TRAINV: 1 date, 2 type and number, 3 item; 0 when left
// (SALIR is then true).
int ZQFECDOC();
void ZQCLANUM();
void ZQRESDET();

// The accounting certificate's extra filter CONDIC1 from the values typed
// in COD1/COD2, TIP1/TIP2 and NUM1/NUM2.
void build_certificate_filter();
// The stock movements listing: ZQFECDOC, then account, type and item.
void inventory_movement_criteria();

}  // namespace reports
