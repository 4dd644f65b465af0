// The entry side of a transfer between warehouses.
//
// A transfer lives in the pending movements (ZQPDTINV) as its exit lines
// (kind "SA", TRNSF true, warehouse = the source) and one entry line per
// exit line (kind "EN", same number, FECHA_TRA, FECHA, HORA and TRNSF,
// warehouse = the destination), made by the installation's script
// "ZQ0trasl" from the list L of each exit line. The two sides are tied only
// by number and stamp (FECHA + HORA), so a change of the transfer finds its
// old entry side by the old stamp.
//
// Invariant: the entry side exists exactly when the exit side does, line
// for line. The entry lines are made either in the copy a save appends in
// one go (make_entry_side on that copy), or in the pending file after the
// save: then an intent record beside the pending file (".TRN") names the
// transfer, its stamp, its destination and the file's length before the
// first entry line, written whole before any line is appended and removed
// after the last one is committed. A failed append takes back what this
// run appended; a run killed in between leaves the record, and the next
// opener (settle_transfer_entry_side) takes back the dead run's entry lines
// and makes them again from the exit lines, which the save had finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbf {
class WorkArea;
}

namespace inventory {

// A transfer's stamp: the save's date ("yyyymmdd") and time ("hh:mm:ss").
struct TransferStamp {
  std::string fecha;
  std::string hora;
};

// The record of an entry side being made in the pending file.
struct EntrySideIntent {
  std::string number;       // NUMERO, 8 characters
  TransferStamp stamp;
  std::string destination;  // MBODENT
  uint32_t before = 0;      // the file's records before the first entry line
};

// The intent record's file beside the pending file `pending_path`.
std::string entry_side_intent_path(const std::string& pending_path);

// The live records of `number`'s side `kind` ("SA" or "EN") carrying the
// transfer mark and `stamp`, in record order.
std::vector<uint32_t> transfer_side(dbf::WorkArea& lines, const std::string& kind, const std::string& number,
                                    const TransferStamp& stamp);

// Runs "ZQ0trasl" once per exit line of `number` with `stamp` in `lines`
// (selected while the script runs: it appends there), with the privates L
// and MBODENT = `destination`; the lines are committed. A save calls it on
// the copy it appends to the pending file, so both sides go in together. False,
// with the lines this call appended taken back, when the script did not
// append exactly one entry line per exit line or a write failed. The
// caller holds `lines` alone (a copy, or the file lock).
[[nodiscard]] bool make_entry_side(dbf::WorkArea& lines, const std::string& number, const TransferStamp& stamp,
                                   const std::string& destination);

// Deletes the entry side of `number` with `stamp` (the old stamp of a
// transfer being changed or deleted); the caller holds the file lock.
// Returns the destination warehouse the side had ("" when none).
std::string delete_entry_side(dbf::WorkArea& lines, const std::string& number, const TransferStamp& stamp);

// The destination warehouse of `number`'s entry side with `stamp` ("" when
// none): what a transfer being changed shows as MBODENT.
std::string entry_side_destination(dbf::WorkArea& lines, const std::string& number, const TransferStamp& stamp);

// Finishes the entry side an interrupted run left in the pending file (its
// intent record), opening the file shared under TRAINV: true when nothing
// was left or it was finished; false (told through the error handler) when
// the file could not be opened, locked or written, the record then kept for
// the next opener. Openers of the pending movements call it before they
// open the file exclusively.
[[nodiscard]] bool settle_transfer_entry_side();

// A pending transfer numbered "OP...": its production order's record in
// ZQProduc.dbf, and for the special customer whose library is
// "Belumar.DLL" the order's rows of ZQFactOp.dbf, are deleted with it.
// False (told through the error handler) when a table could not be opened
// or locked.
[[nodiscard]] bool delete_production_order(const std::string& number);

// ZQ0TRASL: after a transfer XNUMERO was saved, its entry side in the
// pending file (made here unless the save made it), the voucher-number
// memory, and the warehouses' account groups in ZQWOR10 as the voucher's
// counter-accounts (CTA_ENT from the source MBODEGA, CTA_SAL from the
// destination MBODENT). False when the entry side could not be made: the
// exit side was then taken out too, and the user told.
bool ZQ0TRASL();

void register_transfer_entry_side_functions();

}  // namespace inventory
