// The voucher being edited in the journal entry: the terminal's own copy
// "BUFFER.DBF" (alias BUFFER, the pending journal's structure, index
// "a.cdx" on the record number) and its running totals XDEBITO/XCREDITO,
// kept by ZQTSU/ZQTRS for every line stored or removed and held to whole
// cents. The line being typed lives in the record image MCODIGO ...
// MVENCE; the header in MTIPO_COMP, MCOMPROBA and MFECHA_COM.
//
// Saving (GRABAASIENTO) writes the voucher into the pending journal (open
// under PENDIENTE) all or nothing (voucher_save.h): afterwards, even after a
// kill or a failed write, the journal holds wholly the old voucher or wholly
// the new one, and a new voucher's counter has moved only if it was saved.
#pragma once

#include <cstdint>
#include <string>

#include "accounting/cents.h"

namespace accounting {

inline constexpr const char* kBufferAlias = "BUFFER";
inline constexpr const char* kPendingAlias = "PENDIENTE";

// What the journal entry knows of the voucher on screen; mirrored in the
// publics ACTUCONT, LMODIFDOCM and _XD.
struct VoucherState {
  bool is_new = true;        // ACTUCONT: its number comes from the counter
  bool modifying = false;    // LMODIFDOCM: a pending voucher being changed
  std::string old_key;       // _XD: that voucher's key
  void publish() const;
};

// Makes BUFFER.DBF empty with the pending journal's structure and opens it
// (exclusively) as BUFFER; false when it cannot (said to the user).
bool open_buffer();
// Closes the buffer and erases BUFFER.DBF, a.cdx and BUFFER2.DBF.
void close_buffer();
// Replaces the buffer's lines by the pending lines of `key` ("" : none),
// indexes it on the record number and totals it afresh.
void load_voucher(const std::string& key);
// Pending vouchers of the journal entry as one buffer row per voucher (for
// the pending list): true when there is any.
bool load_pending_list();

// Live lines in the buffer.
uint32_t buffer_lines();
// XDEBITO + XCREDITO in cents: 0 when the voucher balances.
Cents voucher_difference();

// Why the buffer cannot take `amount` on its line `replacing` (0: a new
// line): the amount, or the voucher's debits or its credits with it, would
// pass the one limit of amounts (cents.h). Empty when it can.
std::string amount_refusal(const xb::Value& amount, uint32_t replacing);

// Stores the typed line: appended, or written over record `recno` when
// not 0. False (nothing stored) when it lacks the account or the third
// party.
bool GRABAITEMCON(uint32_t recno = 0);
// Proposes the next line: the same fields with the amount that balances
// the voucher, or empty line fields when it balances.
void PUTSLDCONTRP();
// Empties the line fields (not the header).
void clear_line_fields();
// Deletes buffer line `recno` and takes it out of the totals.
void remove_line(uint32_t recno);

// The journal entry's option: its right is what the entry dialog, the save
// and the delete of a pending voucher need, whoever calls them.
inline constexpr const char* kJournalEntryOption = "ZQCON41";

// Saves the buffer as the voucher `state` describes; false when nothing was
// written (refused, the counter could not be taken, or the journal
// refused).
bool GRABAASIENTO(VoucherState& state);
// Deletes every pending line of `key` under the file lock, all or nothing
// (voucher_save.h); false (told to the user) when it could not.
bool delete_pending_voucher(const std::string& key);

}  // namespace accounting
