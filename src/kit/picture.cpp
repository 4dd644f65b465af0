#include "kit/picture.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "xbase/dates.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace kit {

namespace {
// Count of digit slots before and after the decimal point of a numeric mask.
void numeric_shape(const std::string& mask, int& int_digits, int& decimals, bool& has_point) {
  int_digits = decimals = 0;
  has_point = false;
  for (char c : mask) {
    if (c == '.') has_point = true;
    else if (c == '9' || c == '#') (has_point ? decimals : int_digits)++;
  }
}

std::string plain_number(double d, int dec) { return xb::format_number_plain(d, dec); }

std::string format_number(const xb::Value& v, const Picture& p) {
  const double d = v.n();
  if (p.zero_blank && d == 0.0) return {};
  const bool numeric_mask = !p.mask.empty() && p.mask.find_first_of("9#") != std::string::npos;
  if (!numeric_mask) {
    std::string s = plain_number(d, v.dec());
    if (p.european)
      for (char& c : s) c = c == '.' ? ',' : c;
    return s;
  }
  int int_digits, decimals;
  bool has_point;
  numeric_shape(p.mask, int_digits, decimals, has_point);
  std::string digits = plain_number(std::fabs(d), decimals);
  std::string int_part = digits.substr(0, digits.find('.'));
  std::string dec_part = decimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();
  if (static_cast<int>(int_part.size()) + (d < 0 ? 1 : 0) > int_digits)
    return std::string(p.mask.size(), '*');
  if (int_part == "0" && int_digits == 0) int_part.clear();
  // Fill the integer slots right to left (built reversed); a separator
  // shows only between digits.
  const size_t point = has_point ? p.mask.find('.') : p.mask.size();
  std::string rev;
  int next = static_cast<int>(int_part.size()) - 1;
  bool sign_done = d >= 0;
  for (size_t i = point; i-- > 0;) {
    char c = p.mask[i];
    if (c == '9' || c == '#') {
      if (next >= 0) rev += int_part[next--];
      else if (!sign_done) rev += '-', sign_done = true;
    } else if (c == ',') {
      if (next >= 0) rev += p.european ? '.' : ',';
    } else if (next >= 0) {
      rev += c;
    }
  }
  if (!sign_done) rev += '-';
  std::string out(rev.rbegin(), rev.rend());
  if (has_point) {
    out += p.european ? ',' : '.';
    out += dec_part;
  }
  return out;
}

std::string apply_char_mask(const std::string& value, const Picture& p) {
  std::string out;
  size_t vi = 0;
  for (char m : p.mask) {
    if (Picture::is_slot(m, xb::Type::Char)) {
      char c = vi < value.size() ? value[vi] : ' ';
      ++vi;
      out += (m == '!' || p.upper) ? xb::cp1252_upper(c) : c;
    } else {
      out += m;
      if (!p.remove_literals) ++vi;
    }
  }
  return out;
}
}  // namespace

Picture Picture::parse(std::string_view text) {
  Picture p;
  std::string_view rest = text;
  if (!rest.empty() && rest[0] == '@') {
    size_t end = rest.find(' ');
    std::string_view fn = rest.substr(1, end == std::string_view::npos ? rest.size() - 1 : end - 1);
    for (char c : fn) {
      switch (std::toupper(static_cast<unsigned char>(c))) {
        case '!': p.upper = true; break;
        case 'K': p.clear_first = true; break;
        case 'E': p.european = true; break;
        case 'Z': p.zero_blank = true; break;
        case 'R': p.remove_literals = true; break;
        default: break;  // S<n>, B, C, X...: no effect on an edit field
      }
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  p.mask = std::string(rest);
  return p;
}

bool Picture::is_slot(char c, xb::Type type) {
  if (type == xb::Type::Num) return c == '9' || c == '#';
  return c == '9' || c == '#' || c == 'A' || c == 'N' || c == 'X' || c == '!' || c == 'L' ||
         c == 'Y' || c == 'a' || c == 'n' || c == 'x';
}

std::string format_value(const xb::Value& v, const Picture& p) {
  switch (v.type()) {
    case xb::Type::Num:
      return format_number(v, p);
    case xb::Type::Date: {
      if (v.d() == 0) return {};
      return xb::day_to_text(v.d());
    }
    case xb::Type::Logical:
      return v.l() ? (p.mask == "Y" ? "Y" : "T") : (p.mask == "Y" ? "N" : "F");
    case xb::Type::Char:
    case xb::Type::Memo: {
      std::string s = v.s();
      if (!p.mask.empty() && v.type() == xb::Type::Char) return apply_char_mask(s, p);
      if (p.upper) s = xb::upper_text(s);
      return s;
    }
    default:
      return {};
  }
}

bool parse_value(std::string_view text, const xb::Value& like, const Picture& p, xb::Value& out) {
  switch (like.type()) {
    case xb::Type::Num: {
      std::string s;
      const char point = p.european ? ',' : '.';
      for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') s += c;
        else if (c == point) s += '.';
      }
      const bool no_digits = s.find_first_of("0123456789") == std::string::npos;
      char* end = nullptr;
      double d = no_digits ? 0.0 : std::strtod(s.c_str(), &end);
      if (no_digits) {
        out = xb::Value::num(0, like.width(), like.dec());
        return true;
      }
      if (end == s.c_str() || *end != '\0') return false;
      out = xb::Value::num(d, like.width(), like.dec());
      return true;
    }
    case xb::Type::Date: {
      std::string t = xb::alltrim_text(text);
      bool blank = true;
      for (char c : t)
        if (std::isdigit(static_cast<unsigned char>(c))) blank = false;
      if (blank) {
        out = xb::Value::date(0);
        return true;
      }
      int32_t day = xb::text_to_day(t);
      if (day == 0) return false;
      out = xb::Value::date(day);
      return true;
    }
    case xb::Type::Logical: {
      std::string t = xb::alltrim_text(text);
      char c = t.empty() ? 'F' : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
      out = xb::Value::logical(c == 'T' || c == 'Y' || c == 'S');
      return true;
    }
    case xb::Type::Char:
    case xb::Type::Memo: {
      std::string s;
      if (!p.mask.empty() && p.remove_literals) {
        for (size_t i = 0; i < text.size() && i < p.mask.size(); ++i)
          if (Picture::is_slot(p.mask[i], xb::Type::Char)) s += text[i];
      } else {
        s = std::string(text);
      }
      if (p.upper) s = xb::upper_text(s);
      if (like.type() == xb::Type::Char) {
        // A get edits a fixed-width buffer: the value keeps its length.
        size_t width = like.s().size();
        if (width > 0) {
          if (s.size() < width) s.append(width - s.size(), ' ');
          else s.resize(width);
        }
        out = xb::Value::str(s);
      } else {
        out = xb::Value::memo(s);
      }
      return true;
    }
    default:
      out = xb::Value::str(std::string(text));
      return true;
  }
}

}  // namespace kit
