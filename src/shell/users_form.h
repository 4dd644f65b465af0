// "Datos del Usuario": the form in which the users administration adds a
// user or changes one's password and company. The company is chosen from
// the company catalogue, never typed, so no misspelt folder can lock a user
// out of every company.
#pragma once

#include <string>
#include <vector>

#include "shell/users_table.h"

namespace shell {

// One entry of the form's company list: what it shows and the folder the
// user's record gets (empty: every company).
struct CompanyChoice {
  std::string label;
  std::string camino;
};

// "Todas las empresas", then the catalogue ZQCTL.ORG in record order; a
// folder the user already has that the catalogue lacks is kept as one more
// entry, so opening the form never changes a user's company by itself.
std::vector<CompanyChoice> company_choices(const std::string& current_camino);

// What the form saved: the name (new users), a new password hash (empty:
// keep the old one) and the company folder.
struct UserChange {
  bool adding = false;
  std::string name;
  std::string hash;
  std::string camino;
};

// Shows the form for a new user (`adding`) or for `user`; `users` are the
// names already taken. True when the user pressed "Grabar" with valid data.
bool edit_user(const UserRecord& user, bool adding, const std::vector<UserRecord>& users, UserChange& out);

// Applies a saved form to a list of users (adds the new user with every
// right allowed), keeping the list in name order. A change to a user the
// list lacks changes nothing.
void apply_change(std::vector<UserRecord>& users, const UserChange& change);

}  // namespace shell
