// The start of each point-of-sale ticket (ZQENCPOS), run by the ticket
// dialog until it says the ticket is decided: the terminal's series (with
// several series), the proposed number, and the picker "Ventas POS en el
// Pendiente" of the saved tickets waiting to be posted.
//
// Changing a saved ticket needs a supervisor's approval "07", deleting one
// "08"; a refused approval leaves the option. A printed ticket is neither
// changed nor deleted (the tax authority's rule). A deleted ticket takes
// its lines, its header and its payments (ZQPDTPTV) with it, all or
// nothing after a kill (the pending picker's intent record).
#pragma once

#include <string>

namespace sales {
struct DeleteScope;
struct PendingFamily;
}  // namespace sales

namespace pos {

inline constexpr const char* kPendingTitle = "Ventas POS en el Pendiente";
inline constexpr const char* kRestoredMark = "oRecup:lRecup:=.T.";

// The tickets' family: its counter (of the terminal's series), the
// picker's title, headers of kind "F..." and family "FVP".
sales::PendingFamily ticket_family(int counter);
const sales::DeleteScope& ticket_delete_scope();

// The counter this terminal's tickets take (2, or its series' with several
// series, NLAFACP set); 0 after telling why the option cannot go on. With
// several series and no series table yet, the series dialog opens first.
int terminal_ticket_counter();

// MNUMERO and XNUMERO = the next ticket number of `counter`, with the
// point-of-sale prefix ("P0000001" when the counter gives none).
void propose_ticket_number(int counter);

// One pass: true to run again (the list is shown anew); `leave` (and
// LCANCTODO) set when the option is to be left.
bool ZQENCPOS(bool& leave);

void register_pending_functions();

}  // namespace pos
