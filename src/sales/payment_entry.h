// The entry fields of one payment (kind MTIPO_PAG, issuer MEMISOR, number
// MNUM_EMIS, amount MVALOR_PAG) and the grid of the rows taken, as the
// down-payment form and the point-of-sale finish both show them.
#pragma once

#include <optional>

#include "kit/data_grid.h"
#include "sales/payment_form.h"

namespace sales {

// The four entry variables declared private, ready for a cash payment.
void declare_payment_entry();

// The entry back to cash: kind "EF", issuer "EFECTIVO", no number.
void reset_payment_entry();

// The entry's kind, issuer and number shown from `e` (the amount is the
// caller's: it follows the balance).
void show_payment_entry(const PaymentEntry& e);

// The issuer of the kind just chosen (SELECEMIS); cash and "DC" have no
// number. True when the number is to be skipped, the amount being next.
bool choose_payment_issuer();

// The payment typed. A cheque or card without its issuer gets the list
// again; nothing when still none was chosen (told). An amount of 0 is
// returned as it is, without a question.
std::optional<PaymentEntry> typed_payment_entry();

// The rows grid's columns: kind, issuer, number and amount.
void add_payment_columns(kit::DataGrid& grid);

}  // namespace sales
