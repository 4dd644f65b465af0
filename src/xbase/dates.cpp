#include "xbase/dates.h"

#include <cctype>
#include <ctime>

#include "xbase/settings.h"

namespace xb {

int32_t ymd_to_day(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return 0;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Divisible by 4, and by 400 when by 100 (y % 100 == 0 is y % 25 == 0
  // for multiples of 4; y % 400 == 0 is then y % 16 == 0).
  const bool leap = (y & 3) == 0 && (y % 25 != 0 || (y & 15) == 0);
  int dim = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > dim) return 0;
  // Gregorian calendar to Julian day number.
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void day_to_ymd(int32_t jdn, int& y, int& m, int& d) {
  if (jdn <= 0) {
    y = m = d = 0;
    return;
  }
  // Every intermediate term is non-negative for jdn > 0: unsigned division
  // by the constants is a multiply and a shift, with no sign correction.
  const uint64_t a = static_cast<uint64_t>(jdn) + 32044;
  const uint64_t b = (4 * a + 3) / 146097;
  const uint64_t c = a - 146097 * b / 4;
  const uint64_t dd = (4 * c + 3) / 1461;
  const uint64_t e = c - 1461 * dd / 4;
  const uint64_t mm = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(100 * b + dd + mm / 10) - 4800;
}

int32_t today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return ymd_to_day(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string time_text() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

bool day_to_dtos(int32_t day, char out[8]) {
  if (day <= 0) {
    for (int i = 0; i < 8; ++i) out[i] = ' ';
    return true;
  }
  int y, m, d;
  day_to_ymd(day, y, m, d);
  if (y > 9999) return false;
  // Index keys call this once per record: digits by hand, no formatting.
  for (int i = 3; i >= 0; --i, y /= 10) out[i] = static_cast<char>('0' + y % 10);
  out[4] = static_cast<char>('0' + m / 10);
  out[5] = static_cast<char>('0' + m % 10);
  out[6] = static_cast<char>('0' + d / 10);
  out[7] = static_cast<char>('0' + d % 10);
  return true;
}

std::string day_to_dtos(int32_t day) {
  char digits[8];
  if (day_to_dtos(day, digits)) return std::string(digits, 8);
  // Beyond the calendar's range: as many year digits as it takes.
  int y, m, d;
  day_to_ymd(day, y, m, d);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

int32_t dtos_to_day(std::string_view s) {
  if (s.size() < 8) return 0;
  int digits[8];
  for (size_t i = 0; i < 8; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return 0;
    digits[i] = c - '0';
  }
  const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  return ymd_to_day(y, digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]);
}

namespace {
// The SET DATE format as written, with the year shown in four digits under
// CENTURY ON and two under OFF.
std::string effective_format() {
  std::string f = settings().date_format;
  for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t y = f.find('y');
  if (y != std::string::npos) {
    size_t e = y;
    while (e < f.size() && f[e] == 'y') ++e;
    f.replace(y, e - y, settings().century ? "yyyy" : "yy");
  }
  return f;
}
}  // namespace

std::string day_to_text(int32_t day) {
  std::string f = effective_format();
  if (day <= 0) {
    for (char& c : f)
      if (c == 'd' || c == 'm' || c == 'y') c = ' ';
    return f;
  }
  int y, m, d;
  day_to_ymd(day, y, m, d);
  std::string out = f;
  auto put = [&](char key, int value) {
    size_t p = out.find(key);
    if (p == std::string::npos) return;
    size_t e = p;
    while (e < out.size() && out[e] == key) ++e;
    int n = static_cast<int>(e - p);
    for (int i = n - 1; i >= 0; --i) {
      out[p + i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  put('d', d);
  put('m', m);
  put('y', y);
  return out;
}

int32_t text_to_day(std::string_view s) {
  std::string f = effective_format();
  int d = 0, m = 0, y = 0, ny = 0;
  bool any = false;
  // Walk the format; digits of each field are read from the same positions,
  // allowing the text to use any separator.
  size_t i = 0;
  for (size_t k = 0; k < f.size() && i <= s.size(); ++k) {
    char c = f[k];
    if (c != 'd' && c != 'm' && c != 'y') {
      ++i;
      continue;
    }
    size_t e = k;
    while (e < f.size() && f[e] == c) ++e;
    int n = static_cast<int>(e - k);
    int v = 0;
    for (int j = 0; j < n && i < s.size(); ++j, ++i) {
      char ch = s[i];
      if (ch == ' ') continue;
      if (!std::isdigit(static_cast<unsigned char>(ch))) return 0;
      v = v * 10 + (ch - '0');
      any = true;
      if (c == 'y') ++ny;
    }
    if (c == 'd') d = v;
    else if (c == 'm') m = v;
    else y = v;
    k = e - 1;
  }
  if (!any) return 0;
  if (ny <= 2) {
    int epoch = settings().epoch;
    int century = epoch / 100 * 100;
    y += century;
    if (y < epoch) y += 100;
  }
  return ymd_to_day(y, m, d);
}

}  // namespace xb
