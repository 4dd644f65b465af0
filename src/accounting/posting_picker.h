// The posting picker: the user ticks which pending vouchers (or documents)
// a posting or archiving run takes, and the picker answers them.
//
// pick_pending() copies the caller's pending table (open under PENDIENTE,
// PDTCOB or TRABAN, see picker_modes.h) into the terminal folder's
// "TEMPDT.DBF" with one row per key and a mark SEL (the grouped totals pass
// through "TEMPDT2.DBF"), shows it in PACONTABIL, erases both files and
// returns what was ticked. The list starts with nothing ticked; only its
// buttons close it.
//
// A voucher ticks only when its lines sum to 0 in exact cents (0.10 + 0.20
// - 0.30 balances). In inventory mode ticking half a transfer ticks its
// counterpart too (MARCTRNSF) and ALASFEC lists the chosen documents with
// their dates, sorted by date, for the scripts.
//
// The routines by name (MANAUTO, VENTAMAN, PACONTABIL, SELEDOCUM1) take
// their mode from the process-wide variables (picker_mode()) and leave the
// answer where scripts read it: MODO 2 and LCANCSELE false when confirmed,
// MODO 0 and LCANCSELE true when not; LA_LISTA the keys ticked when the list
// was left, one after the other, and N_OBJ their count.
#pragma once

#include <string>
#include <vector>

#include "accounting/picker_modes.h"
#include "xbase/value.h"

namespace accounting {

struct PickerAnswer {
  bool confirmed = false;         // left with the accepting button
  std::vector<std::string> keys;  // the rows ticked when it was left, in the order ticked
};

// The tick list of `mode` over its source table, which the caller opened.
// Not confirmed, with nothing ticked, when the table is not open (told) or
// its work copy cannot be made (told).
[[nodiscard]] PickerAnswer pick_pending(const PickerMode& mode);
// The simpler tick list over the selected work area (delivery notes), each
// row keyed by STR(RECNO(),10); `columns` as a script's B_M gives them:
// rows {heading, expression, -, picture, width[, closure]}.
[[nodiscard]] PickerAnswer SELEDOCUM1(const std::string& title, const xb::Value& columns);

// What a script reads after a tick list (see above).
void tell_scripts(const PickerAnswer& answer);

// By name.
void MANAUTO();
void VENTAMAN();
// The tick list over the selected work area (the caller's table).
void PACONTABIL();
// SELEDOCUM1 with the script's columns (B_M), its answer left for the
// script; true when confirmed.
bool SELEDOCUM1_for_scripts(const std::string& title);
// MARCATODOS and MARCTRNSF on the tick list on screen (scripts run while it
// is open); false when none is open or, for MARCTRNSF, when the current
// transfer's counterpart is missing (after the warning).
bool mark_all_on_screen();
bool transfer_check_on_screen(const std::string& alias);

}  // namespace accounting
