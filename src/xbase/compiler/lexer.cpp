#include "xbase/compiler/lexer.h"

#include <cstring>

namespace xb::compiler {

namespace {

bool iequal(std::string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

[[gnu::always_inline]] inline Token Lexer::make(Tok k, size_t start, size_t len) {
  prev_ = k;
  pos_ = start + len;
  return Token{k, src_.substr(start, len), start};
}

[[gnu::always_inline]] inline Token Lexer::error(size_t start, std::string_view why) {
  prev_ = Tok::Error;
  pos_ = src_.size();
  return Token{Tok::Error, why, start};
}

bool Lexer::bracket_opens_string() const {
  switch (prev_) {
    case Tok::Ident:
    case Tok::RParen:
    case Tok::RBracket:
    case Tok::RBrace:
    case Tok::MacroVar:
    case Tok::String:
    case Tok::Number:
      return false;
    default:
      return true;
  }
}

Token Lexer::next() { return scan(); }

// Inlined where tokens are stored: a token returned from a call is written
// in pieces and read back whole, a read the processor cannot serve from
// its pending writes.
[[gnu::always_inline]] inline Token Lexer::scan() {
  const size_t n = src_.size();
  while (pos_ < n) {
    char c = src_[pos_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++pos_;
      continue;
    }
    if (c == '&' && pos_ + 1 < n && src_[pos_ + 1] == '&') {
      pos_ = n;  // "&&" comment
      break;
    }
    break;
  }
  if (pos_ >= n) return Token{Tok::End, {}, n};

  const size_t start = pos_;
  const char c = src_[pos_];

  if (is_name_start(c)) {
    size_t e = pos_ + 1;
    while (e < n && is_name_char(src_[e])) ++e;
    return make(Tok::Ident, start, e - start);
  }

  if (is_digit(c) || (c == '.' && pos_ + 1 < n && is_digit(src_[pos_ + 1]))) {
    size_t e = pos_;
    while (e < n && is_digit(src_[e])) ++e;
    // A point belongs to the number only when a digit follows, so that
    // "1.AND.2" reads as 1 .AND. 2.
    if (e + 1 < n && src_[e] == '.' && is_digit(src_[e + 1])) {
      ++e;
      while (e < n && is_digit(src_[e])) ++e;
    }
    if (e < n && is_name_start(src_[e])) return error(start, "número mal formado");
    return make(Tok::Number, start, e - start);
  }

  if (c == '"' || c == '\'' || (c == '[' && bracket_opens_string())) {
    const char close = c == '[' ? ']' : c;
    size_t e = src_.find(close, pos_ + 1);
    if (e == std::string_view::npos) return error(start, "cadena sin cerrar");
    prev_ = Tok::String;
    pos_ = e + 1;
    return Token{Tok::String, src_.substr(start + 1, e - start - 1), start};
  }

  if (c == '[') return make(Tok::LBracket, start, 1);

  if (c == '.') {
    size_t e = pos_ + 1;
    while (e < n && is_name_char(src_[e])) ++e;
    if (e < n && src_[e] == '.') {
      std::string_view w = src_.substr(pos_ + 1, e - pos_ - 1);
      size_t len = e + 1 - start;
      if (iequal(w, "T") || iequal(w, "Y")) return make(Tok::True, start, len);
      if (iequal(w, "F") || iequal(w, "N")) return make(Tok::False, start, len);
      if (iequal(w, "AND")) return make(Tok::And, start, len);
      if (iequal(w, "OR")) return make(Tok::Or, start, len);
      if (iequal(w, "NOT")) return make(Tok::Not, start, len);
    }
    return error(start, "punto inesperado");
  }

  if (c == '&') {
    size_t p = pos_ + 1;
    if (p < n && src_[p] == '(') return make(Tok::MacroParen, start, 2);
    if (p < n && is_name_start(src_[p])) {
      size_t e = p + 1;
      while (e < n && is_name_char(src_[e])) ++e;
      prev_ = Tok::MacroVar;
      pos_ = (e < n && src_[e] == '.') ? e + 1 : e;  // "&name." terminator
      return Token{Tok::MacroVar, src_.substr(p, e - p), start};
    }
    return error(start, "macro mal formada");
  }

  return punctuation(start);
}

void Lexer::tokens(std::vector<Token>& out) {
  for (;;) {
    const Token& t = out.emplace_back(scan());
    if (t.kind == Tok::End || t.kind == Tok::Error) return;
  }
}

// Operators and punctuation: the longest spelling wins ("**=" over "**" over
// "*", "->" over "-").
[[gnu::always_inline]] inline Token Lexer::punctuation(size_t start) {
  auto at = [&](size_t k) { return start + k < src_.size() ? src_[start + k] : '\0'; };
  const char c1 = at(1);
  switch (src_[start]) {
    case '*':
      if (c1 == '*') return at(2) == '=' ? make(Tok::PowerAssign, start, 3) : make(Tok::Power, start, 2);
      return c1 == '=' ? make(Tok::StarAssign, start, 2) : make(Tok::Star, start, 1);
    case ':': return c1 == '=' ? make(Tok::Assign, start, 2) : make(Tok::Colon, start, 1);
    case '-':
      if (c1 == '>') return make(Tok::Arrow, start, 2);
      if (c1 == '=') return make(Tok::MinusAssign, start, 2);
      if (c1 == '-') return make(Tok::Dec, start, 2);
      return make(Tok::Minus, start, 1);
    case '+':
      if (c1 == '=') return make(Tok::PlusAssign, start, 2);
      if (c1 == '+') return make(Tok::Inc, start, 2);
      return make(Tok::Plus, start, 1);
    case '/': return c1 == '=' ? make(Tok::SlashAssign, start, 2) : make(Tok::Slash, start, 1);
    case '%': return c1 == '=' ? make(Tok::PercentAssign, start, 2) : make(Tok::Percent, start, 1);
    case '^': return c1 == '=' ? make(Tok::PowerAssign, start, 2) : make(Tok::Power, start, 1);
    case '=': return c1 == '=' ? make(Tok::ExactEq, start, 2) : make(Tok::Eq, start, 1);
    case '!': return c1 == '=' ? make(Tok::NotEq, start, 2) : make(Tok::Not, start, 1);
    case '<':
      if (c1 == '>') return make(Tok::NotEq, start, 2);
      if (c1 == '=') return make(Tok::LessEq, start, 2);
      return make(Tok::Less, start, 1);
    case '>': return c1 == '=' ? make(Tok::GreaterEq, start, 2) : make(Tok::Greater, start, 1);
    case '#': return make(Tok::NotEq, start, 1);
    case '$': return make(Tok::Dollar, start, 1);
    case '(': return make(Tok::LParen, start, 1);
    case ')': return make(Tok::RParen, start, 1);
    case ']': return make(Tok::RBracket, start, 1);
    case '{': return make(Tok::LBrace, start, 1);
    case '}': return make(Tok::RBrace, start, 1);
    case ',': return make(Tok::Comma, start, 1);
    case '|': return make(Tok::Pipe, start, 1);
    case '@': return make(Tok::At, start, 1);
    default: return error(start, "carácter inesperado");
  }
}

}  // namespace xb::compiler
