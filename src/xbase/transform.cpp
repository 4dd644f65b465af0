#include "xbase/transform.h"

#include <cctype>

#include "xbase/dates.h"
#include "xbase/number_format.h"
#include "xbase/settings.h"
#include "xbase/std_args.h"
#include "xbase/std_strings.h"

namespace xb {

namespace {
using namespace stdfn;

struct Picture {
  bool left = false;         // @B
  bool credit = false;       // @C
  bool debit = false;        // @X
  bool european = false;     // @E
  bool insert = false;       // @R
  bool zero_blank = false;   // @Z
  bool paren = false;        // @(
  bool paren_tight = false;  // @)
  bool upper = false;        // @!
  std::string tmpl;
};

Picture parse_picture(std::string_view pic) {
  Picture p;
  if (pic.empty() || pic[0] != '@') {
    p.tmpl = std::string(pic);
    return p;
  }
  size_t sp = pic.find(' ');
  std::string_view funcs = pic.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
  if (sp != std::string_view::npos) p.tmpl = std::string(pic.substr(sp + 1));
  for (size_t i = 0; i < funcs.size(); ++i) {
    switch (std::toupper(static_cast<unsigned char>(funcs[i]))) {
      case 'B': p.left = true; break;
      case 'C': p.credit = true; break;
      case 'X': p.debit = true; break;
      case 'D': break;  // dates show in the SET DATE format anyway
      case 'E': p.european = true; break;
      case 'R': p.insert = true; break;
      case 'Z': p.zero_blank = true; break;
      case '(': p.paren = true; break;
      case ')': p.paren_tight = true; break;
      case '!': p.upper = true; break;
      case 'S':  // scroll width of a GET: skip its digits
        while (i + 1 < funcs.size() && std::isdigit(static_cast<unsigned char>(funcs[i + 1]))) ++i;
        break;
      default: break;  // K, A and others only matter to GET
    }
  }
  return p;
}

bool is_num_slot(char c) {
  return c == '9' || c == '#' || c == 'A' || c == 'N' || c == 'X' || c == '$' || c == '*';
}

// The number laid into a numeric template. `sign` asks for a "-" before the
// first digit when the shown value is negative.
std::string number_in_template(double x, const std::string& tmpl, bool sign, bool& shown_zero,
                               bool& shown_negative) {
  size_t point = tmpl.find('.');
  size_t int_end = point == std::string::npos ? tmpl.size() : point;
  int intpos = 0, decpos = 0;
  for (size_t i = 0; i < tmpl.size(); ++i)
    if (is_num_slot(tmpl[i])) (i < int_end ? intpos : decpos)++;

  DecimalText t = to_decimal_text(x, decpos);
  shown_negative = t.negative;
  shown_zero = t.finite && t.int_digits.find_first_not_of('0') == std::string::npos &&
               t.dec_digits.find_first_not_of('0') == std::string::npos;
  std::string digits = t.int_digits;
  if (digits == "0" && intpos == 0) digits.clear();
  bool minus = sign && t.negative;
  bool overflow = !t.finite ||
                  static_cast<int>(digits.size()) + (minus ? 1 : 0) > intpos;

  std::string out(tmpl.size(), ' ');
  if (overflow) {
    for (size_t i = 0; i < tmpl.size(); ++i) {
      char c = tmpl[i];
      out[i] = is_num_slot(c) ? '*' : c;
    }
    return out;
  }

  const int lead = intpos - static_cast<int>(digits.size());  // blank slots before the digits
  int slot = 0;
  bool any_digit = false;
  char fill = ' ';
  long first_digit = -1;
  size_t d = 0;
  for (size_t i = 0; i < int_end; ++i) {
    char c = tmpl[i];
    if (is_num_slot(c)) {
      if (slot >= lead) {
        out[i] = digits[static_cast<size_t>(slot - lead)];
        if (first_digit < 0) first_digit = static_cast<long>(i);
        any_digit = true;
      } else {
        fill = c == '*' ? '*' : c == '$' ? '$' : ' ';
        out[i] = fill;
      }
      ++slot;
    } else if (c == ',') {
      out[i] = any_digit ? ',' : fill;
    } else {
      out[i] = c;
    }
  }
  if (minus) {
    // The sign goes in the nearest free position (a blank digit position
    // or an unused comma) left of the first digit; the width check above
    // guarantees one exists.
    long from = first_digit >= 0 ? first_digit : static_cast<long>(int_end);
    for (long i = from - 1; i >= 0; --i) {
      char c = tmpl[static_cast<size_t>(i)];
      if (is_num_slot(c) || c == ',') {
        out[static_cast<size_t>(i)] = '-';
        break;
      }
    }
  }
  for (size_t i = int_end; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    if (i == point) out[i] = '.';
    else if (is_num_slot(c)) out[i] = d < t.dec_digits.size() ? t.dec_digits[d++] : '0';
    else out[i] = c;
  }
  return out;
}

// Swaps the decimal point and the thousands commas of a formatted number,
// leaving the template's other characters alone.
void europeanize(std::string& s, const std::string& tmpl) {
  for (size_t i = 0; i < s.size(); ++i) {
    bool sep = tmpl.empty() || (i < tmpl.size() && (tmpl[i] == '.' || tmpl[i] == ','));
    if (!sep) continue;
    if (s[i] == '.') s[i] = ',';
    else if (s[i] == ',') s[i] = '.';
  }
}

std::string transform_number(const Value& v, const Picture& p) {
  const double x = v.n();
  const bool paren = p.paren || p.paren_tight;
  // With parentheses or DB the sign is shown by them, not by a "-".
  const bool sign_by_flag = paren || p.debit;
  bool zero = false, negative = false;
  std::string body;
  if (!p.tmpl.empty()) {
    body = number_in_template(x, p.tmpl, !sign_by_flag, zero, negative);
  } else {
    int dec = v.dec() < 0 ? 0 : v.dec();
    DecimalText t = to_decimal_text(x, dec);
    negative = t.negative;
    zero = t.finite && t.int_digits.find_first_not_of('0') == std::string::npos &&
           t.dec_digits.find_first_not_of('0') == std::string::npos;
    int width = v.width() > 0 ? v.width() : default_number_width(x, dec);
    body = format_number(negative && sign_by_flag ? -x : x, width, dec);
  }
  if (p.zero_blank && zero) return std::string(body.size(), ' ');
  if (p.european) europeanize(body, p.tmpl);

  if (paren && negative) {
    // "(" needs a free position: the first one for "@(", the one right
    // before the first digit for "@)". A digit there means the figure
    // fills the field and does not fit with its parentheses.
    size_t first = body.find_first_of("0123456789");
    size_t at = p.paren ? 0 : (first == std::string::npos || first == 0 ? 0 : first - 1);
    if (first != std::string::npos && at == first) {
      for (char& c : body)
        if (std::isdigit(static_cast<unsigned char>(c))) c = '*';
    }
    body[at] = '(';
    body += ')';
  }
  if (p.left) {
    size_t n = body.size();
    body = padr_text(ltrim_text(body), static_cast<long long>(n));
  }
  if (p.credit && x > 0 && !zero) body += " CR";
  if (p.debit && negative) body += " DB";
  return body;
}

// A text laid into a text template.
std::string text_in_template(const std::string& s, const std::string& tmpl, const Picture& p) {
  std::string out;
  out.reserve(tmpl.size());
  size_t i = 0;
  for (char c : tmpl) {
    switch (c) {
      case '!':
      case 'A':
      case 'N':
      case 'X':
      case '9':
      case '#':
      case 'L':
      case 'Y': {
        char ch = i < s.size() ? s[i] : ' ';
        ++i;
        out += (c == '!' || p.upper) ? cp1252_upper(ch) : ch;
        break;
      }
      default:
        out += c;
        if (!p.insert) ++i;  // the literal stands in for this character
        break;
    }
  }
  return out;
}

std::string british_date(int32_t day) {
  if (day <= 0) return settings().century ? "  /  /    " : "  /  /  ";
  int y, m, d;
  day_to_ymd(day, y, m, d);
  char buf[16];
  if (settings().century) std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
  else std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d, m, y % 100);
  return buf;
}

}  // namespace

std::string transform_value(const Value& v, std::string_view picture) {
  Picture p = parse_picture(picture);
  switch (v.type()) {
    case Type::Nil: return {};
    case Type::Num: return transform_number(v, p);
    case Type::Char:
    case Type::Memo: {
      const std::string& s = v.s();
      if (p.tmpl.empty()) return p.upper ? upper_text(s) : s;
      return text_in_template(s, p.tmpl, p);
    }
    case Type::Date: {
      std::string s = p.european ? british_date(v.d()) : day_to_text(v.d());
      if (p.tmpl.empty()) return s;
      Picture literal = p;
      literal.insert = false;
      return text_in_template(s, p.tmpl, literal);
    }
    case Type::Logical: {
      bool yes_no = !p.tmpl.empty() && std::toupper(static_cast<unsigned char>(p.tmpl[0])) == 'Y';
      if (yes_no) return v.l() ? "Y" : "N";
      return v.l() ? "T" : "F";
    }
    default: {
      Args args{v, Value::str(std::string(picture))};
      arg_error("TRANSFORM", args);
    }
  }
}

namespace {
Value fn_transform(Args& a) {
  const Value& pic = arg(a, 1);
  if (!pic.is_nil() && !pic.is_str()) arg_error("TRANSFORM", a);
  const Value& v = arg(a, 0);
  if (v.is_array() || v.is_block() || v.is_object()) arg_error("TRANSFORM", a);
  return Value::str(transform_value(v, pic.s()));
}
}  // namespace

void register_transform() {
  register_functions({
      {"TRANSFORM", fn_transform},
  });
}

}  // namespace xb
