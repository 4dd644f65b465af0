#include "reports/wildcard.h"

#include "xbase/std_strings.h"

namespace reports {

bool EQUAL(std::string_view piece, std::string_view text) {
  if (piece.size() != text.size()) return false;
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != '?' && piece[i] != text[i]) return false;
  return true;
}

bool LIKE(const xb::Value& pattern, const xb::Value& text) {
  if (!pattern.is_str() || !text.is_str()) return false;
  return xb::like_match(pattern.s(), text.s());
}

}  // namespace reports
