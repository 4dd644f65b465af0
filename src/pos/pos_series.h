// The point-of-sale ticket series per terminal. With several series
// (terminal parameter LPARMMLFAP) every terminal numbers its tickets from
// the series TermlPOS.dbf (company folder) gives it: NLAFAC_P is the
// series' position in AMULTIFAP (the "POS - " texts of MULTIFAC's
// point-of-sale rows), ORIG_FACT its text. Series 1 takes the ticket
// counter 2; series k takes the counter record ARECMLTPOS pairs with its
// text (by position when the texts do not match).
#pragma once

#include <string>

namespace kit {
class DataGrid;
}

namespace pos {

inline constexpr const char* kSeriesTitle = "Definir Origen de Facturas para POS y Terminales";
inline constexpr const char* kNoSeries =
    "Esta terminal no tiene Origen de Facturas POS asignado.\n"
    "Asígnelo en \"Definir Origen de Facturas para POS y Terminales\".";

// This terminal's key in the point-of-sale tables: the first 12
// characters of its folder name (USER without its separator), padded.
std::string terminal_key();

// TermlPOS.dbf in the company folder.
std::string series_table_path();
// Creates TermlPOS.dbf from its template when missing; true when it was
// missing (the caller then shows the series dialog).
bool create_series_table();

// SELECTERMINPOS: the series number of this terminal, 0 when it has none
// (no record, no series chosen, or a position the list no longer has).
int SELECTERMINPOS();

// The counter record of series `series` (1: the ticket counter 2); 0 when
// the series has no counter paired.
int series_counter(int series);

// CREATERMINPOS1: a record for every terminal of the company's registry
// that has none, then the dialog where each terminal's series is chosen.
void CREATERMINPOS1();

// HACECBX4BRW: opens the drop-down of the series inside the ORIGEN FACT.
// cell of the grid's current row; false when it could not be opened.
bool HACECBX4BRW(kit::DataGrid& grid);

// Stores the series `text` (its position in AMULTIFAP) on the TermlPOS
// record the current area stands on; a Spanish reason when it could not.
std::string choose_series(const std::string& text);

void register_series_functions();

}  // namespace pos
