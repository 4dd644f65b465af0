// What the users administration holds while its dialog is open: the users
// table as saved (under the exclusive hold), the list with the changes of
// rights and the "Baja"s not yet saved, and the menu items whose rights it
// shows. The dialog shows and asks; the session answers, with the message
// to show when it refuses a change.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shell/users.h"
#include "shell/users_form.h"
#include "shell/users_table.h"

namespace shell {

class UsersSession {
 public:
  UsersSession(std::unique_ptr<UsersTableHold> hold, std::vector<MenuEntry> entries);

  // The list on screen, in name order, with the pending changes.
  const std::vector<UserRecord>& users() const { return users_; }
  // The user at this row of the list (from 1), or nullptr.
  const UserRecord* user(int row) const;
  // The names the form must not give a new user: the list's and the table's.
  std::vector<UserRecord> names_taken() const;

  // The three rights lists of the user at `row` (see rights_rows).
  std::array<std::vector<RightRow>, 3> rights(int row, int area, int view) const;

  // Switches a right of the user at `row`. Returns the refusal to show
  // (empty when done): nobody may be left to administer the users.
  std::string toggle(int row, const RightRow& right);

  // The refusal to show before dropping the user at `row`; empty when the
  // user may go.
  std::string removal_refusal(int row) const;
  void remove(int row);

  // "Grabar" in the form: the change goes into the table at once and into
  // the list, pending changes left as they are. Returns the error to show,
  // empty when saved.
  std::string save_change(const UserChange& change);

  // Changes of rights or "Baja"s not saved yet.
  bool has_pending() const { return users_ != saved_; }
  // Saves the list whole; returns the error to show, empty when saved.
  std::string save_pending();

 private:
  std::unique_ptr<UsersTableHold> hold_;
  std::vector<MenuEntry> entries_;
  std::vector<UserRecord> saved_;
  std::vector<UserRecord> users_;
};

}  // namespace shell
