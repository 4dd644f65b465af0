// The logged user's rights and the options they gate.
//
// `G_PRIOR` holds the user's record as an array of {field name, value};
// character n of the rights field Vxx decides the options whose right is
// (Vxx, n): "0" denied, "1" or blank allowed.
//
// The menu only greys what the user may not choose; an option can also be
// reached from the bar, from a button of another dialog or from a script
// calling it by name. So each option routine of the table below asks
// may_run with its own name when it starts, whatever route brought it
// there. The table and the menu table's rows carry the same places.
//
// Rights fail closed: nobody logged in (G_PRIOR not an array), a right
// field the record lacks or a place holding neither a digit nor a blank
// refuses, and the refusal says why.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace ui {

// Where a right lives: the rights field and the place in it (1 to 25).
struct RightRef {
  const char* field;
  int place;
};

// The administration routines' rights, which the users' own checks read.
constexpr RightRef kUsersAdminRight{"V42", 1};
constexpr RightRef kTerminalsAdminRight{"V42", 2};
constexpr RightRef kPosSupervisorsRight{"V42", 3};
constexpr RightRef kPackUsersRight{"V41", 1};

// An option routine, its right and the option's name as the menu shows it.
struct OptionRight {
  const char* routine;
  RightRef right;
  const char* title;
};
const std::vector<OptionRight>& option_rights();
// The entry of `routine` (upper case), or nullptr for a routine no right
// gates.
const OptionRight* option_right(std::string_view routine);

// The menu cargo of an item gated by (n_vec, num_men) for these rights: an
// empty n_vec gives 1; otherwise the digit at num_men of that field (1 when
// blank, 0 when not a digit, when the field is missing or when `prior` is
// no rights array).
int right_digit(const xb::Value& prior, std::string_view n_vec, int num_men);

// Why the right (n_vec, num_men) cannot be read from `prior`; empty when it
// can (whatever it says).
std::string unreadable_right(const xb::Value& prior, std::string_view n_vec, int num_men);

// The logged user's right (G_PRIOR): true when its digit is not 0.
bool user_may(std::string_view n_vec, int num_men);

// True when the user has the right; otherwise tells the user so (naming
// `option` when given, and why the rights could not be read when that was
// the cause) and returns false.
bool check_right(const RightRef& right, const std::string& option = {});

// The check an option routine makes when it starts: check_right of its
// table entry; a routine the table does not hold runs.
bool may_run(std::string_view routine);

// Whether an option of the table (other than `except`) is among the
// running routines: it checked its own right when it started, so work it
// hands on unattended (a posting of the lines it wrote) runs under that
// right. A flag a script sets is no such proof.
bool option_among_callers(std::string_view except);

}  // namespace ui
