// The journal entry: ZQCON41 lets the user write accounting vouchers line
// by line in DLGASTCONT ("DLG_AS_CONTAB"), keep them in the pending journal
// with DPTO "CON", reopen pending vouchers to change or delete them, print
// them and post them at once through ZQCON43.
//
// The voucher lives in the terminal's buffer (voucher_buffer.h) until it is
// saved; only saved vouchers are printed or posted. A new voucher of a
// counted type takes the counter's number when it is saved, under the
// counter's lock, so two terminals never save the same number. Balances
// and the proposed balancing amount are exact cents.
#pragma once

namespace accounting {

// What the user asked for when the dialog ended.
struct EntryOutcome {
  bool left = false;   // left the option (Cancelar in the list, Esc on an empty voucher)
  bool print = false;  // print the saved voucher
  bool post = false;   // post at once
};

void ZQCON41();
EntryOutcome DLGASTCONT();

}  // namespace accounting
