// The login at start: the user gives a name and a password, checked against
// the password hashes of the users table; the user's record becomes the
// rights (G_PRIOR) and OPSWUS names the user.
//
// No typed password outlives the check: it is wiped, never stored in a
// variable, a container or a table (OPSWUS:xg_Clave stays empty). An empty
// or missing users table grants nothing: the first start asks for the
// administrator's name and password and creates that user.
#pragma once

#include <vector>

#include "shell/password.h"
#include "shell/users_table.h"

namespace kit {
class Dialog;
}

namespace shell {

constexpr const char* kLoginTitle = "Torvinella Vandremoor - Ingreso de Usuario";
constexpr int kLoginAttempts = 3;
constexpr size_t kMinPasswordLength = 6;

// ZQPAS: logs a user in, once the splash is gone. When no user logs in
// (three failures, the dialog closed, the first start cancelled) it tells
// the user why the program ends, closes every table, sets LERRORINIC and
// ends the program (xb::QuitRequest).
void ZQPAS();

// How the password dialog ended: the index of the user who logged in (-1:
// nobody), and whether the attempts ran out (else it was closed).
struct LoginOutcome {
  int user = -1;
  bool attempts_used = false;
};
LoginOutcome ask_password(const std::vector<UserRecord>& users);

// LGETPASSWORD: the password dialog over these users; the index of the user
// who logged in, or -1.
int LGETPASSWORD(const std::vector<UserRecord>& users);

// The first start's dialog: asks for the administrator's name and password
// and returns the new user (hash made), or false when cancelled.
bool ask_first_administrator(UserRecord& out);

// Checks a new password typed twice, telling the user what is wrong: long
// enough (when `required`, or when one was typed) and both the same.
bool new_password_ok(const SecretText& first, const SecretText& second, bool required);

// The fields of a form that sets a password: the password and its
// confirmation (controls 12 to 15). Whatever stays typed in them is wiped
// when the form's fields go out of scope, however the form ended.
class NewPasswordFields {
 public:
  NewPasswordFields();
  ~NewPasswordFields();
  NewPasswordFields(const NewPasswordFields&) = delete;
  NewPasswordFields& operator=(const NewPasswordFields&) = delete;
  void declare(kit::Dialog& dlg, const std::string& label);
  // Both typed texts, taken out of the fields (which are blanked).
  SecretText take_first() { return take_secret(pass_); }
  SecretText take_second() { return take_secret(again_); }

 private:
  xb::Value pass_, again_;
};

// Makes the user the logged one: G_PRIOR and OPSWUS.
void log_in(const UserRecord& user);

}  // namespace shell
