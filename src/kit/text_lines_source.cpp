/*
 * Reads the whole file into memory, records where each line starts, and serves one line at a time
 * by a 1-based position, where 0 means no lines (empty or unreadable file). Each move clamps the
 * position into range and then calls count_read.
 */
#include "kit/text_lines_source.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kit {

TextLinesSource::TextLinesSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error_ = "No se puede abrir el archivo " + path;
    return;
  }
  text_.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    error_ = "Error al leer el archivo " + path;
    text_.clear();
    return;
  }
  // A final line break ends the last line rather than starting an empty one.
  for (size_t at = 0; at < text_.size();) {
    starts_.push_back(at);
    size_t nl = text_.find('\n', at);
    at = nl == std::string::npos ? text_.size() : nl + 1;
  }
  current_ = starts_.empty() ? 0 : 1;
}

std::string TextLinesSource::line() const {
  if (current_ == 0) return {};
  const size_t from = starts_[current_ - 1];
  size_t to = current_ < starts_.size() ? starts_[current_] : text_.size();
  // Drops the "\n" and then a "\r" before it, so CRLF lines come back bare.
  if (to > from && text_[to - 1] == '\n') --to;
  if (to > from && text_[to - 1] == '\r') --to;
  return text_.substr(from, to - from);
}

void TextLinesSource::go_top() {
  current_ = starts_.empty() ? 0 : 1;
  count_read();
}

void TextLinesSource::go_bottom() {
  current_ = length();
  count_read();
}

long TextLinesSource::skip(long n) {
  if (starts_.empty()) return 0;
  const long target = std::clamp<long>(static_cast<long>(current_) + n, 1, static_cast<long>(length()));
  const long moved = target - static_cast<long>(current_);
  current_ = static_cast<uint32_t>(target);
  count_read(static_cast<uint64_t>(moved < 0 ? -moved : moved));
  return moved;
}

bool TextLinesSource::go_bookmark(uint64_t mark) {
  if (mark >= 1 && mark <= length()) {
    current_ = static_cast<uint32_t>(mark);
    count_read();
    return true;
  }
  // A mark out of range falls back to the first line and reports false.
  go_top();
  return false;
}

void TextLinesSource::go_position(uint32_t position) {
  if (starts_.empty()) return;
  current_ = std::clamp<uint32_t>(position, 1, length());
  count_read();
}

}  // namespace kit
