/*
 * Implements the string runtime functions over single-byte text in the Windows-1252 code page. The
 * exported *_text helpers do the text work, and the fn_ wrappers check arguments through stdfn and
 * wrap the results in Values. Positions are 1-based at the xBase level and turned 0-based inside
 * each helper. Lengths that could grow without bound are checked against kMaxText, and memo_lines
 * splits memo text into display lines shared by MEMOLINE and MLCOUNT. register_std_strings binds
 * the names, PAD doubling PADR and TRIM doubling RTRIM.
 */
#include "xbase/std_strings.h"

#include <algorithm>

#include "xbase/dates.h"
#include "xbase/number_format.h"
#include "xbase/std_args.h"

namespace xb {

namespace {
using namespace stdfn;

unsigned char u8(char c) { return static_cast<unsigned char>(c); }

// Longest text SPACE, REPLICATE and the pads will build: far beyond any
// field or report line, small enough that a wrong count cannot exhaust memory.
constexpr long long kMaxText = 16LL * 1024 * 1024;

// Raises the string-overflow error when a length passes kMaxText; smaller and negative counts
// pass, and the pads turn counts of zero or less into an empty text.
void check_length(const char* fn, long long n, const Args& args) {
  if (n > kMaxText)
    throw_error(EG_STROVERFLOW, std::string("Cadena demasiado larga en ") + fn, fn, args);
}

// Soft line break that memo editors insert where they wrapped a line.
constexpr char kSoftCr = '\x8D';
}  // namespace

// ASCII a-z and the code page's accented lower-case range move down by 32, one non-letter byte in
// that range excepted; four letters have upper-case forms elsewhere and are mapped one by one;
// every other byte is returned unchanged.
char cp1252_upper(char c) {
  unsigned char b = u8(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
  switch (b) {
    case 0x9A: return '\x8A';  // š
    case 0x9C: return '\x8C';  // œ
    case 0x9E: return '\x8E';  // ž
    case 0xFF: return '\x9F';  // ÿ
    default: return c;
  }
}

char cp1252_lower(char c) {
  unsigned char b = u8(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 32);
  switch (b) {
    case 0x8A: return '\x9A';
    case 0x8C: return '\x9C';
    case 0x8E: return '\x9E';
    case 0x9F: return '\xFF';
    default: return c;
  }
}

bool cp1252_is_upper(char c) {
  unsigned char b = u8(c);
  return (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7) || b == 0x8A ||
         b == 0x8C || b == 0x8E || b == 0x9F;
}

bool cp1252_is_lower(char c) {
  unsigned char b = u8(c);
  // Also counts bytes that cp1252_upper leaves unchanged, so ISLOWER can be true for a character
  // that UPPER does not change.
  return (b >= 'a' && b <= 'z') || (b >= 0xDF && b != 0xF7) || b == 0x9A || b == 0x9C ||
         b == 0x9E || b == 0x83 || b == 0xB5;
}

bool cp1252_is_alpha(char c) {
  unsigned char b = u8(c);
  // Two extra bytes count as letters although they are neither upper nor lower case.
  return cp1252_is_upper(c) || cp1252_is_lower(c) || b == 0xAA || b == 0xBA;
}

std::string upper_text(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = cp1252_upper(c);
  return r;
}

std::string lower_text(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = cp1252_lower(c);
  return r;
}

std::string rtrim_text(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string ltrim_text(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return std::string(s.substr(i));
}

std::string alltrim_text(std::string_view s) { return ltrim_text(rtrim_text(s)); }

std::string padr_text(std::string_view s, long long n, char fill) {
  if (n <= 0) return {};
  size_t w = static_cast<size_t>(n);
  // A text longer than the width is cut to its first n characters by all three pads, PADL
  // included: PADL('abcdef', 3) is 'abc'.
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(s) + std::string(w - s.size(), fill);
}

std::string padl_text(std::string_view s, long long n, char fill) {
  if (n <= 0) return {};
  size_t w = static_cast<size_t>(n);
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), fill) + std::string(s);
}

std::string padc_text(std::string_view s, long long n, char fill) {
  if (n <= 0) return {};
  size_t w = static_cast<size_t>(n);
  if (s.size() >= w) return std::string(s.substr(0, w));
  // The odd fill goes to the right: PADC('ab', 5) puts one fill on the left and two on the right.
  size_t left = (w - s.size()) / 2;
  return std::string(left, fill) + std::string(s) + std::string(w - s.size() - left, fill);
}

std::string substr_text(std::string_view s, long long start, long long count) {
  long long len = static_cast<long long>(s.size());
  long long from;  // 0-based
  // A positive start counts from 1, zero counts as 1, and a negative start counts from the end: -2
  // on 'hello' gives from = 3, 'lo'. A negative start past the beginning clamps to 0.
  if (start > 0) from = start - 1;
  else if (start == 0) from = 0;
  else from = std::max(0LL, len + start);
  if (from >= len) return {};
  long long avail = len - from;
  // A negative count means up to the end of the text.
  long long n = count < 0 ? avail : std::min(count, avail);
  return std::string(s.substr(static_cast<size_t>(from), static_cast<size_t>(n)));
}

std::string strtran_text(std::string_view s, std::string_view search, std::string_view repl,
                         long long start, long long count) {
  // An empty search text or a count of 0 returns the text unchanged.
  if (search.empty() || count == 0) return std::string(s);
  if (start < 1) start = 1;
  std::string out;
  long long seen = 0, done = 0;
  size_t pos = 0;
  while (true) {
    size_t hit = s.find(search, pos);
    if (hit == std::string_view::npos) break;
    ++seen;
    out.append(s.substr(pos, hit - pos));
    // Only occurrences numbered from start on are replaced, up to count of them; the others are
    // copied back. Matches never overlap: 'aa' in 'aaa' is found once.
    if (seen >= start && (count < 0 || done < count)) {
      out.append(repl);
      ++done;
    } else {
      out.append(search);
    }
    pos = hit + search.size();
  }
  out.append(s.substr(pos));
  return out;
}

// Splits text into lines of at most width bytes. CR LF, the soft CR followed by LF, and a lone LF
// each end a line, and a tab becomes blanks. With wrap, a full line breaks at its last blank and
// carries the partial word down, or breaks at width when it has no blank; without wrap the rest of
// the hard line is dropped. Empty lines between line ends are kept, but no empty line follows the
// final line end.
std::vector<std::string> memo_lines(std::string_view text, int width, int tab, bool wrap) {
  if (width < 1) width = 1;
  if (tab < 1) tab = 1;
  const size_t w = static_cast<size_t>(width);
  std::vector<std::string> lines;
  std::string cur;
  bool cut = false;  // without wrap: the rest of this hard line is dropped
  auto end_line = [&] {
    lines.push_back(std::move(cur));
    cur.clear();
    cut = false;
  };
  auto put = [&](char c) {
    if (cut) return;
    if (cur.size() < w) {
      cur += c;
      return;
    }
    if (!wrap) {
      cut = true;
      return;
    }
    if (c == ' ') {  // the blank itself is the break
      end_line();
      return;
    }
    // Word wrap drops the last blank and moves the text after it down with c: width 5, 'ab cd'
    // followed by 'e' gives 'ab' and 'cde'.
    size_t sp = cur.rfind(' ');
    // With no blank to break at, the full line is kept and c starts the next one.
    if (sp == std::string::npos) {
      end_line();
      cur += c;
      return;
    }
    std::string rest = cur.substr(sp + 1);
    cur.resize(sp);
    end_line();
    cur = std::move(rest);
    cur += c;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A soft CR followed by LF ends a line just as CR LF does; a lone CR is kept as an ordinary
    // character.
    if ((c == '\r' || c == kSoftCr) && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      end_line();
    } else if (c == '\n') {
      end_line();
    } else if (c == '\t') {
      // A tab always puts at least one blank, then keeps padding until the column is a multiple of
      // tab, the line is full or the rest is being dropped.
      do put(' ');
      while (!cut && cur.size() % static_cast<size_t>(tab) != 0 && cur.size() < w);
    } else {
      put(c);
    }
  }
  if (!cur.empty()) end_line();
  return lines;
}

namespace {
// Matches the whole text: '?' matches any one byte and '*' any run of bytes. On a mismatch the
// last '*' is retried one byte further along the text; only that star is remembered.
bool match_whole(std::string_view p, std::string_view t) {
  size_t pi = 0, ti = 0;
  size_t star = std::string_view::npos, star_t = 0;  // last "*" and where it started matching
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      star_t = ti;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ti = ++star_t;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}
}  // namespace

bool like_match(std::string_view pattern, std::string_view text) {
  if (match_whole(pattern, text)) return true;
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  // Tried again without trailing blanks, so the fixed-width field 'ABC   ' matches the pattern
  // 'ABC'.
  return n < text.size() && match_whole(pattern, text.substr(0, n));
}

Value descend_value(const Value& v) {
  switch (v.type()) {
    case Type::Char:
    case Type::Memo: {
      std::string r = v.s();
      // Each byte becomes 256 minus itself, modulo 256: 'A' (65) becomes 191, and a zero byte
      // stays zero.
      for (char& c : r) c = static_cast<char>((256 - u8(c)) & 0xFF);
      return Value::str(std::move(r));
    }
    case Type::Num: {
      Value r = Value::num(-v.n(), v.width(), v.dec());
      return r;
    }
    // A date becomes a plain integer, a fixed constant minus its day number, so a later date gives
    // a smaller number.
    case Type::Date: return Value::integer(5231808LL - v.d());
    case Type::Logical: return Value::logical(!v.l());
    // Any other type is returned unchanged.
    default: return v;
  }
}

namespace {

// The text a PAD routine pads: texts as they are, numbers as STR without
// the leading blanks, dates as DTOC.
std::string pad_source(const char* fn, const Args& args) {
  const Value& v = arg(args, 0);
  if (v.is_str()) return v.s();
  // A number is formatted as STR would show it and its leading blanks are removed, so PADL(5, 3)
  // pads the text '5'.
  if (v.is_num()) return ltrim_text(format_value_number(v));
  if (v.is_date()) return day_to_text(v.d());
  arg_error(fn, args);
}

char pad_fill(const char* fn, const Args& args) {
  const Value& f = arg(args, 2);
  if (f.is_nil()) return ' ';
  if (!f.is_str()) arg_error(fn, args);
  // Only the first character of the fill is used; an empty fill text falls back to a blank.
  return f.s().empty() ? ' ' : f.s()[0];
}

Value fn_padr(Args& a) {
  long long n = int_arg("PADR", a, 1);
  check_length("PADR", n, a);
  return Value::str(padr_text(pad_source("PADR", a), n, pad_fill("PADR", a)));
}
Value fn_padl(Args& a) {
  long long n = int_arg("PADL", a, 1);
  check_length("PADL", n, a);
  return Value::str(padl_text(pad_source("PADL", a), n, pad_fill("PADL", a)));
}
Value fn_padc(Args& a) {
  long long n = int_arg("PADC", a, 1);
  check_length("PADC", n, a);
  return Value::str(padc_text(pad_source("PADC", a), n, pad_fill("PADC", a)));
}

Value fn_substr(Args& a) {
  const std::string& s = str_arg("SUBSTR", a, 0);
  long long start = int_arg("SUBSTR", a, 1);
  long long count = opt_int("SUBSTR", a, 2, -1);
  // An explicit negative count gives an empty result, while an absent count (default -1) reaches
  // the end of the text.
  if (!arg(a, 2).is_nil() && count < 0) count = 0;
  return Value::str(substr_text(s, start, count));
}

Value fn_left(Args& a) {
  const std::string& s = str_arg("LEFT", a, 0);
  long long n = int_arg("LEFT", a, 1);
  if (n <= 0) return Value::str("");
  return Value::str(s.substr(0, static_cast<size_t>(std::min<long long>(n, static_cast<long long>(s.size())))));
}

Value fn_right(Args& a) {
  const std::string& s = str_arg("RIGHT", a, 0);
  long long n = int_arg("RIGHT", a, 1);
  if (n <= 0) return Value::str("");
  size_t k = static_cast<size_t>(std::min<long long>(n, static_cast<long long>(s.size())));
  return Value::str(s.substr(s.size() - k));
}

Value fn_at(Args& a) {
  const std::string& needle = str_arg("AT", a, 0);
  const std::string& hay = str_arg("AT", a, 1);
  long long start = opt_int("AT", a, 2, 1);
  if (needle.empty()) return Value::integer(0);
  if (start < 1) start = 1;
  // Positions are 1-based and 0 means not found, so a start past the end of the text returns 0
  // without searching.
  if (start > static_cast<long long>(hay.size())) return Value::integer(0);
  size_t p = hay.find(needle, static_cast<size_t>(start - 1));
  return Value::integer(p == std::string::npos ? 0 : static_cast<long long>(p) + 1);
}

Value fn_rat(Args& a) {
  const std::string& needle = str_arg("RAT", a, 0);
  const std::string& hay = str_arg("RAT", a, 1);
  if (needle.empty()) return Value::integer(0);
  // RAT has no start argument; it returns the 1-based position of the last occurrence.
  size_t p = hay.rfind(needle);
  return Value::integer(p == std::string::npos ? 0 : static_cast<long long>(p) + 1);
}

Value fn_strtran(Args& a) {
  const std::string& s = str_arg("STRTRAN", a, 0);
  const std::string& search = str_arg("STRTRAN", a, 1);
  // A NIL replacement deletes each replaced occurrence.
  std::string repl = arg(a, 2).is_nil() ? std::string() : str_arg("STRTRAN", a, 2);
  long long start = opt_int("STRTRAN", a, 3, 1);
  long long count = opt_int("STRTRAN", a, 4, -1);
  if (!arg(a, 4).is_nil() && count < 0) count = 0;
  std::string r = strtran_text(s, search, repl, start, count);
  // The length is checked on the finished result, because replacements can make the text grow.
  check_length("STRTRAN", static_cast<long long>(r.size()), a);
  return Value::str(std::move(r));
}

Value fn_stuff(Args& a) {
  const std::string& s = str_arg("STUFF", a, 0);
  long long start = int_arg("STUFF", a, 1);
  long long del = int_arg("STUFF", a, 2);
  const std::string& ins = str_arg("STUFF", a, 3);
  long long len = static_cast<long long>(s.size());
  // Start is clamped to 1..len+1, so a start past the end appends ins, and the deletion stops at
  // the end of the text: STUFF('abc', 2, 9, 'X') gives 'aX'.
  if (start < 1) start = 1;
  if (start > len + 1) start = len + 1;
  if (del < 0) del = 0;
  long long from = start - 1;
  long long to = std::min(len, from + del);
  return Value::str(s.substr(0, static_cast<size_t>(from)) + ins + s.substr(static_cast<size_t>(to)));
}

Value fn_upper(Args& a) { return Value::str(upper_text(str_arg("UPPER", a, 0))); }
Value fn_lower(Args& a) { return Value::str(lower_text(str_arg("LOWER", a, 0))); }
Value fn_rtrim(Args& a) { return Value::str(rtrim_text(str_arg("RTRIM", a, 0))); }
Value fn_trim(Args& a) { return Value::str(rtrim_text(str_arg("TRIM", a, 0))); }
Value fn_ltrim(Args& a) { return Value::str(ltrim_text(str_arg("LTRIM", a, 0))); }
Value fn_alltrim(Args& a) { return Value::str(alltrim_text(str_arg("ALLTRIM", a, 0))); }

Value fn_space(Args& a) {
  long long n = int_arg("SPACE", a, 0);
  check_length("SPACE", n, a);
  return Value::str(n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string());
}

Value fn_replicate(Args& a) {
  const std::string& s = str_arg("REPLICATE", a, 0);
  long long n = int_arg("REPLICATE", a, 1);
  if (n <= 0 || s.empty()) return Value::str("");
  // The total length n times the piece size is checked before any memory is reserved.
  check_length("REPLICATE", n * static_cast<long long>(s.size()), a);
  std::string r;
  r.reserve(s.size() * static_cast<size_t>(n));
  for (long long i = 0; i < n; ++i) r += s;
  return Value::str(std::move(r));
}

Value fn_chr(Args& a) {
  long long n = int_arg("CHR", a, 0);
  // The double modulo maps any integer into 0..255: CHR(-1) gives byte 255 and CHR(300) gives byte
  // 44.
  return Value::str(std::string(1, static_cast<char>(((n % 256) + 256) % 256)));
}

Value fn_asc(Args& a) {
  const std::string& s = str_arg("ASC", a, 0);
  // ASC of an empty text is 0; the first byte is read unsigned, so results run from 0 to 255.
  return Value::integer(s.empty() ? 0 : u8(s[0]));
}

// The ISxxx tests look at the first byte; anything but a text is false.
template <bool (*Test)(char)>
Value first_char_test(Args& a) {
  const Value& v = arg(a, 0);
  return Value::logical(v.is_str() && !v.s().empty() && Test(v.s()[0]));
}
bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

Value fn_hardcr(Args& a) {
  std::string s = str_arg("HARDCR", a, 0);
  // Each soft CR that comes before an LF becomes a hard CR, so a later split treats the memo
  // editor's wraps as real line ends.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == kSoftCr && s[i + 1] == '\n') s[i] = '\r';
  return Value::str(std::move(s));
}

Value fn_memotran(Args& a) {
  const std::string& s = str_arg("MEMOTRAN", a, 0);
  std::string hard = arg(a, 1).is_nil() ? std::string(";") : str_arg("MEMOTRAN", a, 1);
  std::string soft = arg(a, 2).is_nil() ? std::string(" ") : str_arg("MEMOTRAN", a, 2);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A hard CR LF becomes hard (default ';') and a soft pair becomes soft (default a blank); a
    // lone CR or LF is copied unchanged.
    if ((s[i] == '\r' || s[i] == kSoftCr) && i + 1 < s.size() && s[i + 1] == '\n') {
      out += s[i] == '\r' ? hard : soft;
      ++i;
    } else {
      out += s[i];
    }
  }
  return Value::str(std::move(out));
}

bool opt_logical(const char* fn, const Args& a, size_t i, bool def) {
  const Value& v = arg(a, i);
  if (v.is_nil()) return def;
  if (!v.is_logical()) arg_error(fn, a);
  return v.l();
}

Value fn_memoline(Args& a) {
  const std::string& s = str_arg("MEMOLINE", a, 0);
  // Width is clamped to 1..65535 (default 79) and tab to 1..255 (default 4); a line number out of
  // range gives an empty text.
  long long width = std::clamp<long long>(opt_int("MEMOLINE", a, 1, 79), 1, 65535);
  long long line = opt_int("MEMOLINE", a, 2, 1);
  long long tab = std::clamp<long long>(opt_int("MEMOLINE", a, 3, 4), 1, 255);
  bool wrap = opt_logical("MEMOLINE", a, 4, true);
  std::vector<std::string> lines = memo_lines(s, static_cast<int>(width), static_cast<int>(tab), wrap);
  if (line < 1 || line > static_cast<long long>(lines.size())) return Value::str("");
  // The line is padded with blanks to the width, so every line found comes back exactly width
  // long.
  return Value::str(padr_text(lines[static_cast<size_t>(line - 1)], width));
}

Value fn_mlcount(Args& a) {
  const std::string& s = str_arg("MLCOUNT", a, 0);
  long long width = std::clamp<long long>(opt_int("MLCOUNT", a, 1, 79), 1, 65535);
  long long tab = std::clamp<long long>(opt_int("MLCOUNT", a, 2, 4), 1, 255);
  bool wrap = opt_logical("MLCOUNT", a, 3, true);
  // MLCOUNT builds the same lines that MEMOLINE indexes, so MEMOLINE(s, w, MLCOUNT(s, w)) is the
  // last line.
  return Value::integer(static_cast<long long>(
      memo_lines(s, static_cast<int>(width), static_cast<int>(tab), wrap).size()));
}

Value fn_descend(Args& a) { return descend_value(arg(a, 0)); }

// Report criteria filter any field with it: anything but two texts is
// simply no match.
Value fn_like(Args& a) {
  const Value& pattern = arg(a, 0);
  const Value& text = arg(a, 1);
  return Value::logical(pattern.is_str() && text.is_str() && like_match(pattern.s(), text.s()));
}

}  // namespace

// Binds each name to its routine; PAD shares fn_padr and TRIM does the same work as RTRIM.
void register_std_strings() {
  register_functions({
      {"PADR", fn_padr},
      {"PAD", fn_padr},
      {"PADL", fn_padl},
      {"PADC", fn_padc},
      {"SUBSTR", fn_substr},
      {"LEFT", fn_left},
      {"RIGHT", fn_right},
      {"AT", fn_at},
      {"RAT", fn_rat},
      {"STRTRAN", fn_strtran},
      {"STUFF", fn_stuff},
      {"UPPER", fn_upper},
      {"LOWER", fn_lower},
      {"RTRIM", fn_rtrim},
      {"TRIM", fn_trim},
      {"LTRIM", fn_ltrim},
      {"ALLTRIM", fn_alltrim},
      {"SPACE", fn_space},
      {"REPLICATE", fn_replicate},
      {"CHR", fn_chr},
      {"ASC", fn_asc},
      {"ISALPHA", first_char_test<cp1252_is_alpha>},
      {"ISDIGIT", first_char_test<is_digit_char>},
      {"ISUPPER", first_char_test<cp1252_is_upper>},
      {"ISLOWER", first_char_test<cp1252_is_lower>},
      {"HARDCR", fn_hardcr},
      {"MEMOTRAN", fn_memotran},
      {"MEMOLINE", fn_memoline},
      {"MLCOUNT", fn_mlcount},
      {"DESCEND", fn_descend},
      {"LIKE", fn_like},
  });
}

}  // namespace xb
