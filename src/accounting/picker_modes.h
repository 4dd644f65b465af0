// The picker's modes: for each caller (the posting area G_APL, with the
// running option MODULO and menu N_MENU/OPCION for the commercial ones)
// which pending table it reads, what one row of the tick list stands for,
// the title and the columns shown beside the mark.
//
// A mode with `group` builds a work copy ("TEMPDT.DBF", one row per key,
// opened as TEMPO); the others tick the caller's own rows in place, each
// row keyed by its record number.
#pragma once

#include <string>
#include <vector>

namespace dbf {
class WorkArea;
}

namespace accounting {

struct PickerColumn {
  std::string heading;
  std::string expression;  // evaluated on the row
  int width = 0;           // characters
  bool amount = false;     // the voucher balance: "@( 99,999,999.99" while it fits
};

struct PickerMode {
  std::string area;          // "CON", "GES", "INV", "COB", "PAG", "BAN", "CAP", "XAN", "PED"
  std::string source;        // alias of the caller's table ("" : the selected one)
  std::string key;           // key expression of one row
  bool group = true;         // one row per key in a work copy
  bool sum_amount = false;   // the work copy sums MONTO per key
  bool vouchers = false;     // only balanced rows may be ticked
  bool transfers = false;    // the inventory transfer check
  bool purge = false;        // the purge of filled orders (buttons say "&Eliminar")
  bool at_bank_card = false;  // opens on XCODIGO's movement (bank_start_record)
  bool take = false;          // lines taken into a document (the button says "&Aceptar")
  std::string title;
  std::vector<PickerColumn> columns;
  std::string caller;  // the area the window's title names, when not `area` (LPEND_APL)

  const std::string& shown_area() const { return caller.empty() ? area : caller; }
};

// The mode a script asks for, from G_APL, LPEND_APL, MODULO, N_MENU,
// OPCION, VTIPO, XYPERBAN and TITULO.
PickerMode picker_mode();
// The posting run's vouchers (the pending journal under PENDIENTE, area
// "CON") and the inventory archive's documents (its pending file under
// PENDIENTE).
PickerMode voucher_picker_mode();
PickerMode inventory_picker_mode();

// Where the bank mode's list opens, in `movements` (TRABAN, in its current
// order and filter): the first movement of the card XCODIGO, or its first
// movement whose type is XTIPO or whose number is XNUMERO when either is
// given (the card's first movement when none is); 0 (the top) when XCODIGO
// is blank or the card has no movement. The area stays where it was.
uint32_t bank_start_record(dbf::WorkArea& movements);

}  // namespace accounting
