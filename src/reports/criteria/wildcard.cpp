#include "reports/criteria/wildcard.h"

namespace reports {

bool EQUAL(std::string_view piece, std::string_view text) {
  if (piece.size() != text.size()) return false;
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != '?' && piece[i] != text[i]) return false;
  return true;
}

}  // namespace reports
