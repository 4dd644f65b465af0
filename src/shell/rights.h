// The logged user's rights: `G_PRIOR` holds the user's record as an array of
// {field name, value}; character n of the rights field Vxx decides the menu
// items whose N_VEC is Vxx and whose NUM_MEN is n.
//
// Nothing is allowed before a user has logged in (G_PRIOR not an array). A
// right names a field the record lacks: denied, so a mistyped menu row never
// opens an option to everyone (ui/option_rights.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/users_table.h"
#include "ui/option_rights.h"
#include "xbase/value.h"

namespace shell {

// The rights check itself lives with the options it gates.
using ui::check_right;
using ui::kPackUsersRight;
using ui::kPosSupervisorsRight;
using ui::kTerminalsAdminRight;
using ui::kUsersAdminRight;
using ui::right_digit;
using ui::RightRef;
using ui::user_may;

// The rights array of a record's {field, value} pairs.
xb::Value rights_value(const std::vector<std::pair<std::string, std::string>>& fields);

// Whether the user's record allows administering the users.
bool administers_users(const UserRecord& user);

// True when `after` leaves nobody who may administer the users while
// `before` had someone: the change would lock every administrator out.
bool leaves_no_users_administrator(const std::vector<UserRecord>& before, const std::vector<UserRecord>& after);

}  // namespace shell
