// The text form of an index key for listings and checks: character keys as
// their bytes, numbers with two decimals right-aligned in 13 columns, dates
// as dd-mm-yyyy (blank dates as "  -  -    ").
#pragma once

#include <string>
#include <string_view>

#include "dbf/index_bag.h"

namespace dbf {

std::string key_text(std::string_view key, const TagInfo& info);

}  // namespace dbf
