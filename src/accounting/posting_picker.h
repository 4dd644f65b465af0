// The posting picker: the user ticks which pending vouchers (or documents)
// a posting or archiving run takes.
//
// MANAUTO runs VENTAMAN, which copies the caller's pending table (open
// under PENDIENTE, PDTCOB or TRABAN, see picker_modes.h) into the terminal
// folder's "TEMPDT.DBF" with one row per key and a mark SEL (the grouped
// totals pass through "TEMPDT2.DBF"), shows it in PACONTABIL and erases
// both files. The choice comes back in the process-wide selection of the
// posting routine: MODO 2 and LCANCSELE false when confirmed, MODO 0 and
// LCANCSELE true when cancelled; LA_LISTA holds the ticked keys one after
// the other and N_OBJ their count, always in step with the marks shown.
//
// A voucher ticks only when its lines sum to 0 in exact cents (0.10 + 0.20
// - 0.30 balances). In inventory mode ticking half a transfer ticks its
// counterpart too (MARCTRNSF) and ALASFEC lists the chosen documents with
// their dates, sorted by date.
#pragma once

#include <string>

namespace kit {
class DataGrid;
}

namespace accounting {

void MANAUTO();
void VENTAMAN();
// The tick list over the selected work area (TEMPO, or the caller's table
// in the modes that tick it in place).
void PACONTABIL();
void MARCATODOS(kit::DataGrid& grid);
// The counterpart of the current row's transfer in `alias`, ticked to the
// row's new state; false when it is missing (after the warning).
bool MARCTRNSF(const std::string& alias, kit::DataGrid& grid);
// By name (scripts run from the picker): MARCATODOS and MARCTRNSF on the
// tick list on screen; false when none is open.
bool mark_all_on_screen();
bool transfer_check_on_screen(const std::string& alias);
// The simpler tick list over the selected work area with the columns of
// B_M (delivery notes); true when confirmed.
bool SELEDOCUM1(const std::string& title);

}  // namespace accounting
