// The start of each delivery note: the proposed number (counter 5) and the
// picker of pending delivery notes (ZQENCALB), run by the delivery-note
// dialog until it says the note is decided.
//
// The pending lines (PENDIENTE, on TIPO+NUMERO) and the pending delivery
// notes (CABEZA, on NUMERO, filtered by FILTRO) are opened shared with
// their bags rebuilt; the user changes a note (its header is loaded into
// the X variables), deletes one (delivery_delete.h), starts a new one or
// leaves the option.
#pragma once

namespace sales {

// The counter of delivery-note numbers.
constexpr int kDeliveryCounter = 5;

// Opens PENDIENTE and CABEZA as the picker holds them; false (told) when
// one could not be opened.
bool reopen_pending_delivery_tables();

// The note CABEZA stands on loaded for a change: kind, number, customer,
// date, accounts, salesperson, warehouse, payment reference, order,
// withholding, due date and its term in days, price level, observations;
// VTIPO, VNUMERO, MODIFICA; the customer's and the salesperson's names.
void load_pending_delivery_header();

// One pass: true to run again (the list is shown anew); `leave` (and
// LCANCTODO) set when the user left the option.
bool ZQENCALB(bool& leave);

void register_delivery_picker_functions();

}  // namespace sales
