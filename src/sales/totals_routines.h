// The routines of a document's totals the program reaches by name:
// CALCOTRSFAC, CALCTOT, ELTIPOIVA and the payment issuers' option EMISORES
// with its cell checks.
#pragma once

namespace sales {

void register_totals_functions();

}  // namespace sales
