#include "dbf/key_text.h"

#include <cstdio>

#include "xbase/dates.h"
#include "xbase/number_format.h"

namespace dbf {

std::string key_text(std::string_view key, const TagInfo& info) {
  if (info.key_type == 'C') return std::string(key);
  xb::Value v = decode_key(key, info.key_type);
  char buf[64];
  if (info.key_type == 'N') return xb::format_number(v.n(), 13, 2);
  if (v.d() == 0) return "  -  -    ";
  int y, m, d;
  xb::day_to_ymd(v.d(), y, m, d);
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
  return buf;
}

}  // namespace dbf
