// The logged user's right to enter a company, as the users table
// SACLAVES.ORG (program folder) gives it.
//
// The login keeps no password to compare, so the record read is the logged
// user's own (NOMBRE = OPSWUS:cUsuario): it lets the user into the folder of
// its CAMINO, or into every company when CAMINO is blank (the administrator
// the first start creates). Three outcomes, so that a table nobody can read
// keeps the user out instead of letting everyone in.
#pragma once

#include <string>
#include <vector>

#include "data/companies.h"
#include "xbase/value.h"

namespace data {

struct CompanyRights {
  enum Outcome { Admitted, Refused, Unreadable };
  Outcome outcome = Refused;
  // Admitted: the record as the {field name, value} pairs the rights are
  // read from (CLAVE left empty); an empty array when the table has no
  // users (no check: the rights of the login stand).
  xb::Value rights;
  std::string reason;  // Unreadable: why, for the user
};

// The logged user's rights in the company of folder `camino`. The table the
// login read must still be there: a missing one is unreadable, never
// "no users".
CompanyRights company_rights(const std::string& camino);

// Whether the logged user may enter at least one company of the catalogue
// (always, when there are no users to check against). A table that cannot
// be read now proves nothing: the company entry says why it refuses.
bool admitted_somewhere(const std::vector<CompanyRow>& rows);

}  // namespace data
