// The start of each sales document: the proposed number and the picker of
// pending documents (ZQENCFAC), run by the document dialog until it says
// the document is decided.
//
// The picker lists the pending headers (CABEZA) of the option's family;
// the user changes one (its header is loaded into the X variables), deletes
// one (pending_delete.h), starts a new one (choosing the invoice series when
// there are several) or leaves the option. A printed invoice (LIMPRE) is
// neither changed nor deleted unless a supervisor approved lifting that
// lock (F12 in the list, approval "10"); the lock is back on after every
// choice.
#pragma once

#include <string>

namespace sales {

// The option's family: its counter, picker title and filter.
struct PendingFamily {
  int counter = 1;          // the proposal's counter (invoices: of the series)
  std::string title;        // the picker's title
  char kind_start = 'F';    // TIPO begins with it
  std::string ges;          // GES of its headers
};
// From PEDIDO, COTIZ and NLAFAC.
PendingFamily pending_family();

// Closes PENDIENTE and CABEZA, rebuilds their index bags when no other
// terminal holds the tables (else their bags are used as they are) and
// opens them again shared: lines on TIPO+NUMERO, headers on NUMERO and
// filtered to the family. False when one could not be opened (told).
bool reopen_pending_tables(const PendingFamily& family);

// Closes the table under `alias`, rebuilds its bag `bag` on `key` when no
// other terminal holds the table (else the bag is used as it is) and opens
// it again shared, in that order. False when it could not be opened (told).
bool reopen_pending_table(const std::string& alias, const std::string& file, const std::string& bag,
                          const std::string& key);

// The pickers' columns ("Número", "Tipo", "Fec.Emis.") into B_M.
void set_pending_list_columns();

// MNUMERO and XNUMERO = the next number of `counter` ("00000001" when the
// counter gives none).
void propose_number(int counter);

// The header CABEZA stands on loaded for a change: the X variables, VTIPO,
// VNUMERO, MODIFICA, LMODIFDOCM, the running VAT and total, HUBO_ALB,
// MOBSERVAC; the salesperson's data through TFACVEN.
void load_pending_header();

// Tells that the printed document `kind` + `number` cannot be changed (or,
// `deleting`, deleted): the tax authority's rule.
void refuse_printed(const std::string& kind, const std::string& number, bool deleting);

// Whether the printed-invoice lock is lifted for the next choice.
bool printed_lock_lifted();
// F12 in the list: asks a supervisor's approval and, given, lifts the lock.
void lift_printed_lock();

// One pass: true to run again (the list is shown anew); `leave` (and
// LCANCTODO) set when the user left the option.
bool ZQENCFAC(bool& leave);

void register_pending_picker_functions();

}  // namespace sales
