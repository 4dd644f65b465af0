#include "common/amount_words.h"

#include <cmath>
#include <cstdio>

#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/number_format.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;

constexpr int kPositions = 11;
constexpr size_t kWidth = 160;
constexpr double kLimit = 1e11;

// "1" followed by "0"-"5" names the whole number; the units are consumed.
bool teen(char digit, char units) { return digit == '1' && units >= '0' && units <= '5'; }

// A group of digits is "empty" when all its positions are blank or zero.
bool group_empty(const std::string& g) { return g.find_first_not_of(" 0") == std::string::npos; }
bool group_is_one(const std::string& g) { return g.find_first_not_of(" 0") == g.size() - 1 && g.back() == '1'; }

// The name of the group that ends just before a hundreds position.
std::string group_name(const std::string& digits, int pos) {
  const int start = pos == 3 ? 0 : pos - 4;  // 0-based: d1-d2, d3-d5, d6-d8
  const std::string g = digits.substr(static_cast<size_t>(start), static_cast<size_t>(pos - 1 - start));
  if (group_empty(g)) return {};
  if (pos == 3) return group_is_one(g) ? "BILLON " : "BILLONES ";
  if (pos == 6) return group_is_one(g) ? "MILLON " : "MILLONES ";
  return "MIL ";
}

char char_arg(const Args& a, size_t i) {
  const Value& v = xb::arg(a, i);
  if (v.is_str() && !v.s().empty()) return v.s()[0];
  if (v.is_num() && v.n() >= 0 && v.n() <= 9) return static_cast<char>('0' + static_cast<int>(v.n()));
  return ' ';
}

}  // namespace

std::string CENTENAS(char digit, const std::string& next_two) {
  static const char* const kWords[] = {"",           "CIENTO ",     "DOSCIENTOS ",  "TRESCIENTOS ",
                                       "CUATROCIENTOS ", "QUINIENTOS ", "SEISCIENTOS ", "SETECIENTOS ",
                                       "OCHOCIENTOS ", "NOVECIENTOS "};
  if (digit < '0' || digit > '9') return {};
  if (digit == '1' && next_two == "00") return "CIEN ";
  return kWords[digit - '0'];
}

std::string DECENAS(char digit, char units) {
  static const char* const kTeens[] = {"DIEZ ", "ONCE ", "DOCE ", "TRECE ", "CATORCE ", "QUINCE "};
  static const char* const kTens[] = {"TREINTA ", "CUARENTA ", "CINCUENTA ", "SESENTA ",
                                      "SETENTA ",  "OCHENTA ",  "NOVENTA "};
  if (teen(digit, units)) return kTeens[units - '0'];
  if (digit == '1') return "DIECI";
  if (digit == '2') return units == '0' || units == ' ' ? "VEINTE " : "VEINTI";
  if (digit >= '3' && digit <= '9') {
    std::string w = kTens[digit - '3'];
    if (units >= '1' && units <= '9') w += "Y ";
    return w;
  }
  return {};
}

std::string UNIDADES(char digit, bool last) {
  static const char* const kUnits[] = {"", "UN ", "DOS ", "TRES ", "CUATRO ", "CINCO ", "SEIS ", "SIETE ", "OCHO ",
                                       "NUEVE "};
  if (digit < '0' || digit > '9') return {};
  if (digit == '1' && last) return "UNO ";
  return kUnits[digit - '0'];
}

std::string STRNUMEROS(double amount) {
  const double whole = xb::round_decimal(std::fabs(amount), 0);
  if (!(whole < kLimit)) {
    xb::throw_error(xb::EG_NUMOVERFLOW,
                    "Importe demasiado grande para escribirlo en letras: " + xb::format_number_plain(amount, 0),
                    "STRNUMEROS",
                    {Value::num(amount)});
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*.0f", kPositions, whole);
  const std::string d = buf;
  std::string words;
  for (int pos = 1; pos <= kPositions; ++pos) {
    const char c = d[static_cast<size_t>(pos - 1)];
    const char next = pos < kPositions ? d[static_cast<size_t>(pos)] : ' ';
    switch (pos % 3) {
      case 1:  // tens: 1, 4, 7, 10
        if (c == ' ') break;
        words += DECENAS(c, next);
        if (teen(c, next)) ++pos;
        break;
      case 2:  // units: 2, 5, 8, 11
        if (c != ' ') words += UNIDADES(c, pos == kPositions);
        break;
      default:  // hundreds: 3, 6, 9, after naming the group just ended
        words += group_name(d, pos);
        if (c != ' ') words += CENTENAS(c, d.substr(static_cast<size_t>(pos), 2));
        break;
    }
  }
  if (words.size() < kWidth) words.append(kWidth - words.size(), ' ');
  return words;
}

void register_amount_words_functions() {
  xb::register_functions({
      {"STRNUMEROS", [](Args& a) { return Value::str(STRNUMEROS(xb::arg(a, 0).is_num() ? xb::arg(a, 0).n() : 0)); }},
      {"CENTENAS",
       [](Args& a) { return Value::str(CENTENAS(char_arg(a, 0), xb::arg(a, 1).is_str() ? xb::arg(a, 1).s() : "")); }},
      {"DECENAS", [](Args& a) { return Value::str(DECENAS(char_arg(a, 0), char_arg(a, 1))); }},
      {"UNIDADES",
       [](Args& a) { return Value::str(UNIDADES(char_arg(a, 0), xb::arg(a, 1).is_logical() && xb::arg(a, 1).l())); }},
  });
}

}  // namespace common
