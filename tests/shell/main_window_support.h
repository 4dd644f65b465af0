// Test support for the main window, login and users: the start-up of the
// layers they use, on Qt's offscreen platform, and a program folder holding
// the built menu table and a users table.
#pragma once

#include <string>
#include <vector>

#include "shell/support.h"
#include "shell/users_table.h"

namespace shell_test {

// Starts Qt offscreen, the runtime, the engine and the main window's
// routines (once).
void start_main_window_layers();

class MainWindowFolder : public ProgramFolder {
 public:
  MainWindowFolder();  // copies the built zqMenu.ini and Saclaves.org
  // Writes the users table with these users, hashing each password.
  void users(const std::vector<std::pair<shell::UserRecord, std::string>>& with_passwords) const;
};

// Nobody logged in.
void log_out();

}  // namespace shell_test
