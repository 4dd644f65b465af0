// The cost rule's routines that scripts, the sales, purchase and
// point-of-sale screens and the inventory writers call by name.
//
// CALCOS and REEM_SA work on the current balance record (alias DAAINV)
// and, for REEM_SA, the pending line being archived (alias PENDIENTE), as
// the archive leaves them; the caller holds the balance record's lock.
#pragma once

#include <string>

namespace inventory {

// VVALIN(code): false, with "Código inválido" on the status line, for a
// group account (the trimmed code ends with "."); true otherwise.
bool VVALIN(const std::string& code);

void register_cost_routines();

}  // namespace inventory
