#include "reports/wildcard.h"

#include <string>
#include <vector>

namespace reports {

namespace {

// The pieces between runs of "*" (empty pieces dropped).
std::vector<std::string_view> pieces_of(std::string_view pattern) {
  std::vector<std::string_view> pieces;
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t star = pattern.find('*', i);
    const size_t end = star == std::string_view::npos ? pattern.size() : star;
    if (end > i) pieces.push_back(pattern.substr(i, end - i));
    i = end + 1;
  }
  return pieces;
}

// First place at or after `from` where `piece` matches; npos when none.
size_t find_piece(std::string_view text, std::string_view piece, size_t from) {
  for (size_t p = from; p + piece.size() <= text.size(); ++p)
    if (EQUAL(piece, text.substr(p, piece.size()))) return p;
  return std::string_view::npos;
}

}  // namespace

bool EQUAL(std::string_view piece, std::string_view text) {
  if (piece.size() != text.size()) return false;
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != '?' && piece[i] != text[i]) return false;
  return true;
}

bool like(std::string_view pattern, std::string_view text) {
  if (pattern.find('*') == std::string_view::npos) return EQUAL(pattern, text);
  std::vector<std::string_view> pieces = pieces_of(pattern);
  const bool open_start = pattern.front() == '*';
  const bool open_end = pattern.back() == '*';
  size_t from = 0;
  size_t limit = text.size();
  // Anchored ends take the first and the last piece at their ends.
  if (!open_start) {
    if (pieces.empty() || !EQUAL(pieces.front(), text.substr(0, std::min(text.size(), pieces.front().size()))))
      return false;
    from = pieces.front().size();
    pieces.erase(pieces.begin());
  }
  if (!open_end) {
    if (pieces.empty()) return false;
    const std::string_view last = pieces.back();
    if (last.size() > limit - from) return false;
    if (!EQUAL(last, text.substr(limit - last.size()))) return false;
    limit -= last.size();
    pieces.pop_back();
  }
  const std::string_view middle = text.substr(0, limit);
  for (const std::string_view piece : pieces) {
    const size_t at = find_piece(middle, piece, from);
    if (at == std::string_view::npos) return false;
    from = at + piece.size();
  }
  return true;
}

bool LIKE(const xb::Value& pattern, const xb::Value& text) {
  if (!pattern.is_str() || !text.is_str()) return false;
  return like(pattern.s(), text.s());
}

}  // namespace reports
