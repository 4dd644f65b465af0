// The counter ticket dialog ("DLG_POS", title "Factura Venta POS"): the
// ticket's header (number, kind, date, sales account, cashier, warehouse,
// price level and VAT mode of the terminal), the line being typed or read
// by the scanner, the grid of the ticket's lines over the terminal's work
// table (BUFFER) and its totals. The option's loop runs it once a ticket;
// only "Terminar" (the finish, ZQPTVFAC) ends a ticket.
//
// The scanner's tick and the scale reach the open dialog as the code entry
// (pos/code_entry.h), the finish through PosTicketDialog.
#pragma once

#include <string>

namespace kit {
class Dialog;
class DataGrid;
}  // namespace kit

namespace pos {

class PosTicketDialog {
 public:
  virtual ~PosTicketDialog() = default;

  // The finish.
  virtual kit::Dialog& dialog() = 0;
  virtual kit::DataGrid& grid() = 0;
  // The grid, the totals and the footers shown again.
  virtual void refresh_lines() = 0;
};

// The open ticket dialog; nullptr while none is open.
PosTicketDialog* open_pos_dialog();

// DLGASTPOS: one ticket; `leave` comes back true when the option is left.
void DLGASTPOS(bool& leave);
// ZQ1ENCPOS: the header variables of the ticket about to be typed.
void ZQ1ENCPOS();
// ACCBTN3POS: the line being typed is given up; the buttons take over.
void ACCBTN3POS();
// RETOMAPOS: the open dialog ready for a new ticket.
void RETOMAPOS();
// NUEVOLOOP: the finish again while it comes back refused and asks for it
// (LNUEVOLOOP); its last answer.
bool NUEVOLOOP(bool& leave);

void register_pos_dialog_functions();

}  // namespace pos
