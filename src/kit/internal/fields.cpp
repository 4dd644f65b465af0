/*
 * Splits one line into blank-separated fields, honouring double quotes and # comments. out is
 * cleared first and left partly filled when a quote stays open.
 */
#include "kit/internal/fields.h"

#include <cctype>

namespace kit::detail {

bool split_fields(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // '#' ends the line only at a field's start; in a#b it stays inside the field.
    if (i >= line.size() || line[i] == '#') break;
    std::string field;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          // Inside quotes a doubled quote is one literal quote, so "a""b" gives a"b and "" gives
          // an empty field.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += line[i++];
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) field += line[i++];
    }
    out.push_back(field);
  }
  return true;
}

}  // namespace kit::detail
