/*
 * Handles captions: strips '&' accelerator marks, and folds a caption to a lower-case form with
 * outer spaces trimmed.
 */
#include "kit/internal/qtext.h"

#include <cctype>

namespace kit::detail {

std::string strip_accel(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // "Save &As" gives "Save As" and "R&&D" gives "R&D"; a trailing lone '&' is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

std::string fold_caption(std::string_view caption) {
  std::string t;
  for (char c : strip_accel(caption)) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only spaces are trimmed, not tabs; an all-blank caption folds to an empty string.
  size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

}  // namespace kit::detail
