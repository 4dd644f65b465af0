// Test programs act as a logged user who may do everything: the options
// check the user's rights (G_PRIOR) when they run. Tests of the rights
// themselves set G_PRIOR to the record they need.
#pragma once

#include <string>
#include <vector>

#include "xbase/memvars.h"

namespace testsupport {

// The user `name` whose every right is `digit` ('1' allowed, '0' denied).
inline void log_in_with_rights(const char* name, char digit) {
  std::vector<xb::Value> fields{xb::Value::array({xb::Value::str("NOMBRE"), xb::Value::str(name)})};
  for (int i = 1; i <= 50; ++i) {
    const std::string field = (i < 10 ? "V0" : "V") + std::to_string(i);
    fields.push_back(xb::Value::array({xb::Value::str(field), xb::Value::str(std::string(25, digit))}));
  }
  xb::declare_public("G_PRIOR", xb::Value::array(std::move(fields)), true);
}

inline void log_in_with_every_right() { log_in_with_rights("PRUEBAS", '1'); }

}  // namespace testsupport
