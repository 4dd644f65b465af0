// The posting run: posts pending vouchers of one area (PostingRequest)
// into the journal and the balances of the current period, and answers
// what it did (PostingResult). ZQCON43 is the same run by name, as the
// menu and scripts call it: it takes its request from the process-wide
// selection (G_APL; LYAMANAUTO, MODO, LA_LISTA and N_OBJ) and leaves the
// picker's answer there as a script expects to find it.
//
// A picker run shows the posting picker (posting_picker.h) and needs the
// posting right itself; an unattended run (every voucher of the area, or
// a list of them) posts what another option handed it, under that
// option's right, and tells its user nothing at the end but what stayed
// pending. Callers open the core tables (ZQABRE) first; every table is
// closed on return. The hooks "ZQintec", "ZQintei" and "ZQinte" run as the
// installation defines them; the run's tables stay open under them
// (dbf::AreaHold).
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

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "accounting/left_behind.h"
#include "accounting/posting_picker.h"

namespace accounting {

// Which pending vouchers a run takes.
enum class PostingTake {
  Picker,  // those the user ticks in the picker
  Every,   // every pending voucher of the area, unattended
  Listed,  // the vouchers of PostingRequest::keys, unattended
};

struct PostingRequest {
  // The caller's area as G_APL names it ("CON", "COB", "PAG", "BAN", "INV",
  // "GES"): the pending lines of that area are taken, those of "CON" for
  // "INV" and "GES".
  std::string area = "CON";
  PostingTake take = PostingTake::Picker;
  // Listed: the voucher keys (TIPO_COMP + COMPROBA, 10 characters), in the
  // order they post; a key with no pending line posts nothing.
  std::vector<std::string> keys;
};

struct PostingResult {
  // False when the run stopped before it came to its vouchers: the right
  // was refused, the pending journal or the period's files could not be
  // opened, an interrupted run could not be finished, or the first hook
  // stopped it (each told, or silent as the hook chose).
  bool ran = false;
  // A picker run that reached the picker: what the user answered (the
  // keys ticked are posted only when confirmed).
  std::optional<PickerAnswer> picker;
  size_t posted = 0;    // vouchers this run posted
  size_t finished = 0;  // vouchers of an interrupted run it finished first
  std::vector<LeftBehind> left;  // vouchers that stayed pending, each with its reason
  // Every voucher taken was posted (an interrupted batch that could not be
  // finished, or a failed write, makes it false too).
  bool complete = false;
};

[[nodiscard]] PostingResult post_pending(const PostingRequest& request);

// By name: the request from G_APL and the selection (LYAMANAUTO false: the
// picker; true: MODO 1 every voucher, MODO 2 the N_OBJ keys of LA_LISTA, 0
// none); after a picker run, MODO, LCANCSELE, LA_LISTA and N_OBJ hold its
// answer.
void ZQCON43();

}  // namespace accounting
