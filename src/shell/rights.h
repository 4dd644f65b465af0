// The logged user's rights: `G_PRIOR` holds the user's record as an array of
// {field name, value}; character n of the rights field Vxx decides the menu
// items whose N_VEC is Vxx and whose NUM_MEN is n.
//
// Nothing is allowed before a user has logged in (G_PRIOR not an array). A
// right names a field the record lacks: denied, so a mistyped menu row never
// opens an option to everyone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/users_table.h"
#include "xbase/value.h"

namespace shell {

// Where a right lives: the rights field and the place in it (1 to 25).
struct RightRef {
  const char* field;
  int place;
};

// The administration routines' own rights; the menu table's rows for them
// carry the same positions.
constexpr RightRef kUsersAdminRight{"V42", 1};
constexpr RightRef kTerminalsAdminRight{"V42", 2};
constexpr RightRef kPackUsersRight{"V41", 1};

// The menu cargo of an item gated by (n_vec, num_men) for these rights: an
// empty n_vec gives 1; otherwise the digit at num_men of that field (1 when
// blank, 0 when not a digit, when the field is missing or when `prior` is
// no rights array).
int right_digit(const xb::Value& prior, std::string_view n_vec, int num_men);

// The logged user's right (G_PRIOR): true when its digit is not 0.
bool user_may(std::string_view n_vec, int num_men);

// For routines reached by name: true when the user has the right; otherwise
// tells the user so and returns false.
bool check_right(const RightRef& right);

// The rights array of a record's {field, value} pairs.
xb::Value rights_value(const std::vector<std::pair<std::string, std::string>>& fields);

// Whether the user's record allows administering the users.
bool administers_users(const UserRecord& user);

// True when `after` leaves nobody who may administer the users while
// `before` had someone: the change would lock every administrator out.
bool leaves_no_users_administrator(const std::vector<UserRecord>& before, const std::vector<UserRecord>& after);

}  // namespace shell
