// F8 of the sales invoice (REC_ALB): a customer's posted delivery notes
// taken into the invoice in the dialog, their lines copied into its work
// table (BUFFER) with the origin mark "REMISION" and the note's number.
//
// Taking a note does not mark it yet. The note is held: its row in the
// posted notes (ZQTRAALB, open as ALBA for the dialog's life) stays
// record-locked by this terminal, taken only while its FACTURA is blank
// under that lock, so no other terminal takes it meanwhile. The invoice's
// number reaches FACTURA at the invoice's save, inside the save's
// all-or-nothing record (invoice_on_taken_notes), when the number is
// final; every other end of the dialog (Esc, abandon, a save that failed
// and was left) only gives the locks back (release_delivery_takes), and
// the notes are free again. The held notes live here, process-wide, from
// F8 until the dialog closes: one invoice dialog runs at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sales/document_save_record.h"

namespace dbf {
class WorkArea;
}

namespace sales {

// The posted notes while this terminal holds some (ZQTRALX2 order).
inline constexpr const char* kTakenNotesAlias = "ALBA";

// Makes the order CLIENTE+NUMERO (the bag ZQTRALX2) control `history`;
// false when the area has no such bag.
bool set_customer_order(dbf::WorkArea& history);

// A posted note of the customer not invoiced, not annulled.
struct FreeNote {
  uint32_t recno = 0;  // in ZQTRAALB
  std::string kind, number, period;
  int32_t date = 0;
};

// The customer's free notes in number order, read by a seek on
// CLIENTE+NUMERO (`history` on that order), never a scan of the table.
// Notes this terminal already holds are left out.
std::vector<FreeNote> free_delivery_notes(dbf::WorkArea& history, const std::string& customer);

// The list F8 shows: the terminal's Tempo2.dbf (the posted notes'
// structure plus SEL L1 and REGISTRO N7, the note's record) holding
// `notes`, open exclusively as TEMPO2 and selected; dropped (closed and
// erased) when the list is done. Throws dbf::DbfError when it cannot be made.
dbf::WorkArea& open_delivery_list(dbf::WorkArea& history, const std::vector<FreeNote>& notes);
void drop_delivery_list();

struct TakenNote {
  uint32_t recno = 0;
  std::string number, period;
};

enum class TakeResult { Taken, Missing, HeldElsewhere, Invoiced };
// Takes the note `number` at `recno` of `history`: its record lock kept,
// its FACTURA read blank under it. A note missing or changed is not taken.
TakeResult take_delivery_note(dbf::WorkArea& history, uint32_t recno, const std::string& number);
// The notes this terminal holds, in the order taken.
const std::vector<TakenNote>& taken_delivery_notes();
// The locks given back and the notes forgotten; the ALBA area closed.
void release_delivery_takes();

// The lines of kind "FA" of each note, copied from the movements of its
// period (ZQTRAINV.<period> on ZQTRINX1), the periods in ascending order,
// as lines of the invoice in XTIPO/XNUMERO/XEMISION of XPROV_CLI. Returns
// the notes whose lines could not be read (their lines are not copied).
std::vector<TakenNote> copy_delivery_lines(const std::vector<TakenNote>& notes);

// The save's part: FACTURA = `invoice` on every held note whose lines are
// in the work table still (an annulled invoice has none), each checked
// again under its lock (taken again when something gave it back meanwhile).
// A changed invoice (`previous` its number before the change) also moves
// FACTURA from `previous` to `invoice` on the customer's notes whose lines
// it keeps, and blanks it on those whose lines it no longer has.
// No write when there is nothing to set; `why` says why the notes cannot be
// marked (the save must then not go on).
struct NotesWrite {
  std::optional<TableWrite> write;
  std::string why;
};
// `previous` and `previous_customer`: a changed invoice's stored number and
// customer, whose notes are looked for even when the customer was changed.
NotesWrite invoice_on_taken_notes(const std::string& invoice, const std::string& previous = "",
                                  const std::string& previous_customer = "");

// F8: the list "Remisiones pendientes de  " + customer, the chosen notes
// taken and their lines copied; true when some note was taken.
bool REC_ALB();

void register_delivery_take_functions();

}  // namespace sales
