#include "terminal/scale_command.h"

#include <cctype>

namespace common {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}
  void blanks() {
    while (i_ < t_.size() && t_[i_] == ' ') ++i_;
  }
  bool done() const { return i_ >= t_.size(); }
  bool take(char c) {
    if (i_ < t_.size() && std::toupper(static_cast<unsigned char>(t_[i_])) == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // One part: CHR(n) or a quoted literal, appended to `out`.
  bool part(std::string& out) {
    if (i_ < t_.size() && (t_[i_] == '"' || t_[i_] == '\'')) {
      const char quote = t_[i_++];
      const size_t end = t_.find(quote, i_);
      if (end == std::string_view::npos) return false;
      out.append(t_.substr(i_, end - i_));
      i_ = end + 1;
      return true;
    }
    if (!(take('C') && take('H') && take('R'))) return false;
    blanks();
    if (!take('(')) return false;
    blanks();
    int n = 0, digits = 0;
    while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])) && digits < 4) {
      n = n * 10 + (t_[i_++] - '0');
      ++digits;
    }
    blanks();
    if (digits == 0 || n > 255 || !take(')')) return false;
    out.push_back(static_cast<char>(n));
    return true;
  }

 private:
  std::string_view t_;
  size_t i_ = 0;
};

}  // namespace

std::optional<std::string> scale_command_bytes(std::string_view text) {
  Reader r(text);
  std::string bytes;
  r.blanks();
  if (r.done()) return bytes;
  for (;;) {
    if (!r.part(bytes)) return std::nullopt;
    r.blanks();
    if (r.done()) return bytes;
    if (!r.take('+')) return std::nullopt;
    r.blanks();
  }
}

}  // namespace common
