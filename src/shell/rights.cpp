#include "shell/rights.h"

#include <algorithm>


namespace shell {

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
