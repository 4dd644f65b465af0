// ZQCON43: posts the pending vouchers of the running area (G_APL) into the
// journal and the balances of the current period.
//
// The selection comes from the process-wide MODO (1 every pending voucher
// of the area, 2 the N_OBJ keys of LA_LISTA, 0 nothing), LYAMANAUTO (the
// caller chose; otherwise the picker MANAUTO is run by name) and
// LFROMCONTAB (true while a run is under way). Callers open the core tables
// (ZQABRE) first; every table is closed on return.
//
// One run at a time: the pending journal is held exclusively for the whole
// run, so a second terminal's run is refused (the table layer's retry and
// cancel) and posts nothing. Checked vouchers are written in batches; a
// batch left half posted by a run that died is completed by the next run
// before anything else (before the picker, whatever the user opened in
// between), in the batch's own period, with a message saying how many
// vouchers it finished (posting_intent.h). A voucher save left cut short is
// settled first of all (voucher_save.h).
//
// Amounts are compared and summed in exact cents (cents.h). A voucher that
// fails its check (voucher_gate.h) stays pending and the run ends with
// "Existen asientos sin archivar" and the list of what stayed, each voucher
// with its reason, in the text viewer (left_behind.h).
#pragma once

namespace accounting {

void ZQCON43();

}  // namespace accounting
