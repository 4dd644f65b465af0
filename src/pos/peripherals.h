// The point-of-sale devices a terminal says it has (its parameters, set in
// "Configuración del Sistema") must each name their printer or port before
// a ticket is opened: the scripts that drive them need it.
#pragma once

#include <string>
#include <vector>

namespace pos {

// The messages of the devices switched on without their printer or port,
// in the order the configuration lists them.
std::vector<std::string> unset_peripherals();

// CHECKPERIF: true when every device switched on is set; otherwise each
// missing setting is told in its own box and the answer is false.
bool peripherals_ready();

void register_peripheral_functions();

}  // namespace pos
