// Storing and deleting inventory movement documents in the pending file
// ZQPDTINV (open as PENDIENTE, order TIPO+NUMERO), all or nothing.
//
// A document is every pending line of one kind and number with its
// transfer mark; a transfer also owns its entry side, the "EN" lines of its
// number with its entry stamp (FECHA, HORA) and the mark. A store writes
// through the journal's save (accounting/voucher_save.h): the new lines are
// appended first and the old ones deleted after, under the pending file's
// lock, with a save record beside the file that the next holder settles
// after a kill or a failed write. So the pending file holds wholly the old
// document or wholly the new one, and a new document's counter moves only
// when it is stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/voucher_save.h"
#include "dbf/work_area.h"

namespace inventory {

inline constexpr const char* kMovementPendingAlias = "PENDIENTE";

// What a movement line is known by in a save record.
accounting::LineFields movement_line_fields();

// The counter slot of a voucher: entries 8, exits 9, adjustments 10,
// transfers 11, production adjustments 14.
int movement_counter(const std::string& kind, bool transfer, bool production);

// The option that owns a movement document, by the same families as the
// counters: transfers TRANSINV, entries ZQINV41, exits ZQINV42, the others
// (adjustments) ZQINV43. Its right is what the voucher dialog, its store
// and its delete need, whoever calls them.
const char* movement_option(const std::string& kind, bool transfer);

// A pending document as the picker chose it.
struct MovementDocument {
  std::string kind;    // TIPO
  std::string number;  // NUMERO, 8 characters
  bool transfer = false;
  std::string stamp_date, stamp_time;  // FECHA, HORA of a transfer's lines
};

// The live records of `doc` in `pending`, its transfer's entry side
// included.
std::vector<uint32_t> document_records(dbf::WorkArea& pending, const MovementDocument& doc);

// The document on screen: new (its number taken when stored) or a pending
// one being changed.
struct MovementState {
  bool is_new = true;
  MovementDocument old;  // the pending document being changed
};

// GRABAASIINV: stores the buffer's lines (those with an item) as the
// document in XTIPO/XNUMERO with the header and a fresh entry stamp,
// replacing the old document of `state`. A new document takes its
// counter's number now, into XNUMERO. False, told, when nothing was stored.
bool GRABAASIINV(MovementState& state);

// Deletes the pending document, its transfer's entry side with it; false
// (told) when it could not.
bool delete_pending_document(const MovementDocument& doc);

}  // namespace inventory
