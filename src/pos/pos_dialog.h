// The counter ticket dialog ("DLG_POS", title "Factura Venta POS"): the
// ticket's header (number, kind, date, sales account, cashier, warehouse,
// price level and VAT mode of the terminal), the line being typed or read
// by the scanner, the grid of the ticket's lines over the terminal's work
// table (BUFFER) and its totals. The option's loop runs it once a ticket;
// only "Terminar" (the finish, ZQPTVFAC) ends a ticket.
//
// The scanner's tick, the scale and the finish are other pieces of the
// point of sale: they reach the open dialog through PosTicketDialog.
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

  // The scanner's tick and the scale.
  virtual bool code_has_focus() const = 0;
  virtual bool quantity_has_focus() const = 0;
  // Puts `code` into the code field and checks it as if typed, without
  // asking about an unknown code: false when it is no item (the field is
  // emptied, reading goes on); true when the item was taken: the focus is
  // on the quantity and, unless manual capture is on (OAP99:lVKF11), the
  // quantity's Enter is taken as well (the default quantity 1).
  virtual bool take_scanned_code(const std::string& code) = 0;
  // The scale's weight into the quantity field.
  virtual void put_quantity(double quantity) = 0;
  // Idle too long: the code field disabled, "Incluír" enabled and focused,
  // the line entry left.
  virtual void park_on_include() = 0;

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
