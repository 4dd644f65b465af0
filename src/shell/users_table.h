// The users table "Saclaves.org" of the program folder: one record per user
// with the name the user logs in with, the hash of the password, the company
// folder and fifty rights strings.
//
// Layout: NOMBRE C 40 (upper case, unique), CLAVE C 128 (the password hash,
// never the password), CAMINO C 30, V01..V50 C 25 (character n of Vxx is the
// right of the menu items whose N_VEC is Vxx and NUM_MEN is n: "1" allowed,
// "0" denied, blank allowed).
//
// A save writes the whole table to a work copy beside it, named for the
// process ("BuffPsw<pid>.dbf", so two terminals never write one file), and
// renames that over the old one, so a failure at any point leaves either the
// old or the new table whole, never a mix or nothing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace dbf {
class WorkAreas;
}

namespace shell {

constexpr const char* kUsersTable = "Saclaves.org";
constexpr int kRightsFields = 50;
constexpr int kRightsWidth = 25;
constexpr int kUserNameWidth = 40;
constexpr int kUserPathWidth = 30;

struct UserRecord {
  std::string name;    // trimmed, upper case
  std::string hash;    // trimmed; the password hash
  std::string camino;  // trimmed
  std::array<std::string, kRightsFields> rights;  // each kRightsWidth wide

  bool operator==(const UserRecord&) const = default;
};

// A user with every right allowed ("1" in all 25 places of the 50 fields).
UserRecord new_user(const std::string& name);

// Upper case, blanks trimmed: the form names are compared in.
std::string user_key(const std::string& name);

// The users table's path in the program folder (resolved regardless of case).
std::string users_table_path();

// Creates an empty users table at `path` when there is no file there.
void ensure_users_table(const std::string& path);

// Every non-deleted record, in table order. Throws xb::XbError (Spanish)
// when the table cannot be read.
std::vector<UserRecord> load_users(const std::string& path);

// Replaces the table at `path` by these users (see above). Throws xb::XbError
// when it could not; the old table is then untouched.
void save_users(const std::vector<UserRecord>& users, const std::string& path);

// The work copy's name beside the table at `path`, this process's own.
std::string users_work_copy(const std::string& path);

// An exclusive hold on the users table: while it lives no other process
// opens the table, shared or not, so nobody logs in against a table about
// to be replaced and no second administration writes over this one. It is
// taken before the users are read, and reads and saves go through it. A
// save writes the work copy held exclusively and renames it over the table,
// so the hold passes to the new table without a moment in which the table
// is free.
class UsersTableHold {
 public:
  // Takes the hold on the table at `path` (created empty when missing);
  // nothing when the table is open elsewhere.
  static std::unique_ptr<UsersTableHold> take(const std::string& path);
  ~UsersTableHold();
  UsersTableHold(const UsersTableHold&) = delete;
  UsersTableHold& operator=(const UsersTableHold&) = delete;

  std::vector<UserRecord> load() const;
  // As save_users(); the hold stays on the table at every moment.
  void save(const std::vector<UserRecord>& users);

 private:
  UsersTableHold(std::string path, std::unique_ptr<dbf::WorkAreas> held);
  std::string path_;
  std::unique_ptr<dbf::WorkAreas> held_;  // the table, open exclusively
};

// The index of the user with this name, or -1.
int find_user(const std::vector<UserRecord>& users, const std::string& name);

// The record as {field name, value} pairs in structure order, the CLAVE
// field left empty: the rights array the menu and the company entry read.
std::vector<std::pair<std::string, std::string>> user_fields(const UserRecord& u);

}  // namespace shell
