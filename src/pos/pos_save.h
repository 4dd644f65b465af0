// Registering a counter ticket: its number from the ticket counter (or the
// counter of the terminal's series), its lines into the pending lines, its
// header ("FVP", customer "00000", no withholdings) into the pending
// headers, its payments into ZQPDTPTV and the number into NUMPTO.MEM, all
// or nothing through the sales documents' save record.
//
// The payments are typed into the terminal's scratch table temporpg.dbf.
// A changed ticket's recorded payments stay in ZQPDTPTV until its register
// replaces them in the same save; an abandon (or a kill) leaves them there.
#pragma once

#include <string>
#include <vector>

#include "sales/document_totals.h"

namespace dbf {
class WorkArea;
}

namespace pos {

// The counter a ticket of series `series` takes (pos::series_counter): 2
// for the first series (or without series), else the counter ARECMLTPOS
// pairs with that series; 0 when the series has none.
int ticket_counter(int series);

// G_CAMINO + "NUMPTO.MEM": the number of the last ticket registered.
std::string ticket_memory_file();

// The company table of the tickets' payments and its bag (TIPO+NUMERO).
std::string ticket_payments_path();
std::string ticket_payments_bag();

// The header variables of the save: VAT mode, the class bases, VAT and
// surcharges, no withholdings, XTOTAL_FAC the ticket total (pos_total.h)
// and XNUM_DOC the ticket number. Returns the total.
double prepare_ticket_save();

struct TicketRegistered {
  bool saved = false;
  std::string number;  // the number it took
};
// Registers the ticket of the dialog (work table BUFFER, the loop's
// variables, the payments in the scratch table); a ticket worth 0 is stored
// whole. Not saved (told) when it has no lines, when no number could be
// had, when a lock was given up or a write failed and was undone.
TicketRegistered register_ticket(int series);

// The finish was left without registering: the delivery notes the ticket
// took are given back, the scratch rows go; the recorded payments were
// never taken out of ZQPDTPTV.
void abandon_ticket();

}  // namespace pos
