#include "shell/users_session.h"

#include <algorithm>

#include "shell/rights.h"
#include "xbase/error.h"

namespace shell {

namespace {

void sort_by_name(std::vector<UserRecord>& users) {
  std::sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) { return a.name < b.name; });
}

std::string last_administrator(const std::string& what) {
  return what + "\r\nes el único usuario que puede administrar los usuarios del sistema.";
}

// Saves through the hold; the error's description, empty when saved.
std::string save_through(UsersTableHold& hold, const std::vector<UserRecord>& users) {
  try {
    hold.save(users);
  } catch (const xb::XbError& e) {
    return e.error()->description;
  }
  return {};
}

}  // namespace

UsersSession::UsersSession(std::unique_ptr<UsersTableHold> hold, std::vector<MenuEntry> entries)
    : hold_(std::move(hold)), entries_(std::move(entries)), saved_(hold_->load()) {
  sort_by_name(saved_);
  users_ = saved_;
}

const UserRecord* UsersSession::user(int row) const {
  return row >= 1 && row <= static_cast<int>(users_.size()) ? &users_[static_cast<size_t>(row - 1)] : nullptr;
}

std::vector<UserRecord> UsersSession::names_taken() const {
  std::vector<UserRecord> taken = users_;
  taken.insert(taken.end(), saved_.begin(), saved_.end());
  return taken;
}

std::array<std::vector<RightRow>, 3> UsersSession::rights(int row, int area, int view) const {
  return rights_rows(entries_, user(row), area, view);
}

std::string UsersSession::toggle(int row, const RightRow& right) {
  const UserRecord* u = user(row);
  if (!u) return {};
  std::vector<UserRecord> after = users_;
  toggle_right(after[static_cast<size_t>(row - 1)], right);
  if (leaves_no_users_administrator(users_, after))
    return last_administrator("No se puede quitar el permiso de administrar usuarios a " + u->name + ":");
  users_ = std::move(after);
  return {};
}

std::string UsersSession::removal_refusal(int row) const {
  const UserRecord* u = user(row);
  if (!u) return {};
  if (users_.size() == 1) return "No puede dar de baja al único usuario del sistema.";
  std::vector<UserRecord> after = users_;
  after.erase(after.begin() + (row - 1));
  if (leaves_no_users_administrator(users_, after))
    return last_administrator("No se puede dar de baja al Usuario " + u->name + ":");
  return {};
}

void UsersSession::remove(int row) {
  if (user(row)) users_.erase(users_.begin() + (row - 1));
}

std::string UsersSession::save_change(const UserChange& change) {
  std::vector<UserRecord> now_saved = saved_;
  apply_change(now_saved, change);
  if (std::string error = save_through(*hold_, now_saved); !error.empty()) return error;
  saved_ = std::move(now_saved);
  apply_change(users_, change);
  return {};
}

std::string UsersSession::save_pending() {
  std::string error = save_through(*hold_, users_);
  if (error.empty()) saved_ = users_;
  return error;
}

}  // namespace shell
