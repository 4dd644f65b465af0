// The administration of users and terminals: USUARIOS edits the users table
// (names, passwords, company, rights per menu item) under an exclusive hold
// on it: "Datos del Usuario" saves a user at once, changes of rights and
// "Baja"s are saved on leaving when the user says so, and no change may take
// the right to administer users from the last user who holds it.
// ADMONUSERS switches the active state of the company's terminals;
// USUAACTUAL shows who is logged in. Each checks the logged user's right
// itself, since scripts and menus reach them by name.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "shell/menu_table.h"
#include "shell/users_table.h"

namespace shell {

// The areas of the users dialog's combo, in the order of the submenus of
// the menu bar's column "02".
const std::vector<std::string>& rights_areas();

// One row of the rights lists: the item, and what the user has there.
struct RightRow {
  std::string text;
  std::string n_vec;
  int place = 0;
  std::string mark;  // "Si", "No" or blank
};

// The three lists (transactions, reports, processes) for the user, the area
// (1 to 13) and the view (1 to 3: the transactions of columns 01, 03 and 04;
// 4: the items of column 02, submenu `area`). No user: empty lists.
std::array<std::vector<RightRow>, 3> rights_rows(const std::vector<MenuEntry>& entries, const UserRecord* user,
                                                 int area, int view);

// GRABAATR1: switches the right of the row ("Si" <-> "No", blank counting as
// "Si") in the user's record.
void toggle_right(UserRecord& user, const RightRow& row);

void USUARIOS();
void ADMONUSERS();
void USUAACTUAL();
void ZQINI53();

void register_users_functions();

}  // namespace shell
