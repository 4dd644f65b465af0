// Lexer: splits xBase expression text into tokens.
//
// Strings may be written "..", '..' or [..]; a "[" opens a string only where
// an index cannot follow (after a name, ")", "]", "}" or a literal it is an
// index). "&&" starts a comment that runs to the end of the text. A "&"
// followed by a name (with an optional "." terminator) or by "(" is a macro
// token. Malformed input yields a token of kind Error with a reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb::compiler {

enum class Tok {
  End,
  Error,
  Ident,    // text: the name as written
  Number,   // text: the digits
  String,   // text: the contents without delimiters
  True,
  False,
  And,
  Or,
  Not,      // .NOT. and !
  Plus, Minus, Star, Slash, Percent, Power,          // + - * / % ** ^
  Eq, ExactEq, NotEq, Less, LessEq, Greater, GreaterEq, Dollar,
  Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign, PowerAssign,
  Inc, Dec,
  LParen, RParen, LBracket, RBracket, LBrace, RBrace, Comma, Pipe, Colon, Arrow,
  At,          // @ before an argument passed by reference
  MacroVar,    // &name  (text: the name)
  MacroParen,  // &(    (the "(" is consumed)
};

struct Token {
  Tok kind = Tok::End;
  std::string_view text;
  size_t pos = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view src) : src_(src) {}
  Token next();
  // Appends every token of the text to `out`, up to and including End, or
  // up to the first Error (which ends the list instead).
  void tokens(std::vector<Token>& out);

 private:
  Token scan();
  bool bracket_opens_string() const;
  Token punctuation(size_t start);
  Token make(Tok k, size_t start, size_t len);
  Token error(size_t start, std::string_view why);

  std::string_view src_;
  size_t pos_ = 0;
  Tok prev_ = Tok::End;
};

// True for the characters that may start / continue a name.
inline bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace xb::compiler
