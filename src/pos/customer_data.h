// The customer's data printed on a ticket (CLIENTEPOS): name, tax number,
// telephones and service order number, kept in the public container
// OCLTEPOS (NOMBRE, NIT, TELF, SERVTEC) for the ticket's scripts.
//
// "Aceptar" keeps what was typed; "Cancelar", Esc or the close box blank
// the four values, so a ticket never carries the previous customer's data.
// GUI thread only.
#pragma once

#include <string>

namespace pos {

struct CustomerData {
  std::string name, tax_id, phones, service_order;  // 40, 15, 15, 15 wide
};

// The values in OCLTEPOS, padded to their widths (blanks when it is
// missing).
CustomerData ticket_customer();
// Stores them in OCLTEPOS (made when missing), padded to their widths.
void set_ticket_customer(const CustomerData& data);

// CLIENTEPOS: true when accepted.
bool CLIENTEPOS();

void register_customer_data_functions();

}  // namespace pos
