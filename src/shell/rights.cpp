#include "shell/rights.h"

#include <algorithm>
#include <cctype>

#include "kit/msgbox.h"
#include "xbase/memvars.h"

namespace shell {

int right_digit(const xb::Value& prior, std::string_view n_vec, int num_men) {
  std::string field;
  for (char c : n_vec)
    if (c != ' ') field += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (field.empty()) return 1;
  if (!prior.is_array()) return 0;
  for (const xb::Value& pair : prior.a()->items) {
    if (!pair.is_array() || pair.a()->items.size() < 2) continue;
    const xb::Value& name = pair.a()->items[0];
    if (xb::upper_name(name.s()) != field) continue;
    const std::string& rights = pair.a()->items[1].s();
    if (num_men < 1) return 0;
    const char ch = static_cast<size_t>(num_men) <= rights.size() ? rights[num_men - 1] : ' ';
    if (ch == ' ') return 1;
    return std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : 0;
  }
  return 0;
}

bool user_may(std::string_view n_vec, int num_men) {
  return right_digit(xb::get_var("G_PRIOR"), n_vec, num_men) != 0;
}

bool check_right(const RightRef& right) {
  if (user_may(right.field, right.place)) return true;
  kit::msg_stop("Usted no tiene autorización para esta opción.", "Atención.....");
  return false;
}

xb::Value rights_value(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<xb::Value> rows;
  for (const auto& [name, value] : fields)
    rows.push_back(xb::Value::array({xb::Value::str(name), xb::Value::str(value)}));
  return xb::Value::array(std::move(rows));
}

bool administers_users(const UserRecord& user) {
  return right_digit(rights_value(user_fields(user)), kUsersAdminRight.field, kUsersAdminRight.place) != 0;
}

bool leaves_no_users_administrator(const std::vector<UserRecord>& before, const std::vector<UserRecord>& after) {
  return std::any_of(before.begin(), before.end(), administers_users) &&
         std::none_of(after.begin(), after.end(), administers_users);
}

}  // namespace shell
