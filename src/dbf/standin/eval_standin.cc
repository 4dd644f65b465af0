// Stand-in expression evaluator, compiled only while the runtime's real
// evaluator is not in the tree (see ../CMakeLists.txt). It understands just
// what index keys and filters in the engine's own tests use: field names
// (alias->field too), string and number literals, .T./.F., "!" , "+",
// "=" / "==" / "<" / ">" between two terms, and calls of registered
// functions (UPPER, DTOS, STR and ALLTRIM have built-in fallbacks).
#include <cctype>
#include <cstdio>
#include <map>

#include "xbase/compare.h"
#include "xbase/database_hook.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace xb {

namespace {

// A recursive-descent parser over the text, with i_ as the cursor. comparison calls sum, sum calls
// term, and parentheses re-enter comparison. Each method returns the computed value directly, so
// parsing and evaluating are one pass and no tree is built.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}
  // The whole text must be consumed, so "A B" parses A and then fails on the leftover B.
  Value run() {
    Value v = comparison();
    ws();
    if (i_ < t_.size()) syntax();
    return v;
  }

 private:
  [[noreturn]] void syntax() { throw_error(EG_SYNTAX, "Error de sintaxis en '" + std::string(t_) + "'", "EVAL"); }
  // Only the space character is skipped; a tab is not treated as whitespace.
  void ws() {
    while (i_ < t_.size() && t_[i_] == ' ') ++i_;
  }
  bool eat(std::string_view s) {
    ws();
    if (t_.substr(i_, s.size()) == s) {
      i_ += s.size();
      return true;
    }
    return false;
  }
  // At most one comparison per level, so "A = B = C" stops at the second "=". The two-character
  // operators are tried before their one-character prefixes; otherwise "==" would read as "="
  // followed by a term starting with "=". "=" goes to values_equal, while only "==" uses
  // values_exactly_equal.
  Value comparison() {
    Value a = sum();
    if (eat("==")) return Value::logical(values_exactly_equal(a, sum()));
    if (eat("!=") || eat("<>")) return Value::logical(!values_equal(a, sum()));
    if (eat("=")) return Value::logical(values_equal(a, sum()));
    if (eat(">=")) return Value::logical(compare_values(a, sum(), false) >= 0);
    if (eat("<=")) return Value::logical(compare_values(a, sum(), false) <= 0);
    if (eat(">")) return Value::logical(compare_values(a, sum(), false) > 0);
    if (eat("<")) return Value::logical(compare_values(a, sum(), false) < 0);
    return a;
  }
  // Left-associative: "A" + "B" + "C" folds as ("A" + "B") + "C". Mixing a string and a number
  // throws instead of converting either side.
  Value sum() {
    Value a = term();
    while (eat("+")) {
      Value b = term();
      if (a.is_str() && b.is_str()) a = Value::str(a.s() + b.s());
      else if (a.is_num() && b.is_num()) a = Value::num(a.n() + b.n());
      else throw_error(EG_ARG, "Tipos incompatibles en +", "+");
    }
    return a;
  }
  Value term() {
    ws();
    if (i_ >= t_.size()) syntax();
    char c = t_[i_];
    // "!" applies to a single term, so "!A = B" compares (!A) with B.
    if (c == '!') {
      ++i_;
      return Value::logical(!term().l());
    }
    if (c == '(') {
      ++i_;
      Value v = comparison();
      if (!eat(")")) syntax();
      return v;
    }
    // Either quote character opens a string that ends at the next occurrence of the same
    // character; there are no escapes, so 'it"s' holds the double quote as it is.
    if (c == '"' || c == '\'') {
      size_t e = t_.find(c, i_ + 1);
      if (e == std::string_view::npos) syntax();
      Value v = Value::str(std::string(t_.substr(i_ + 1, e - i_ - 1)));
      i_ = e + 1;
      return v;
    }
    if (eat(".T.") || eat(".t.")) return Value::logical(true);
    if (eat(".F.") || eat(".f.")) return Value::logical(false);
    // A leading '-' begins a number literal, so "-5" is a number. In "A-5", by contrast, nothing
    // consumes the '-' after A, and run rejects the leftover text.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      size_t s = i_++;
      while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.')) ++i_;
      return Value::num(std::stod(std::string(t_.substr(s, i_ - s))));
    }
    std::string name = ident();
    if (eat("->")) {
      std::string field = ident();
      Value out;
      if (!database_hook() || !database_hook()->get_field(name, field, out))
        throw_error(EG_NOVAR, "Variable no existe: " + name + "->" + field, "EVAL");
      return out;
    }
    // Arguments are full comparisons separated by commas, and the name is upper-cased before
    // lookup. So upper(x) and UPPER(x) reach the same function.
    if (eat("(")) {
      Args args;
      if (!eat(")")) {
        do args.push_back(comparison()); while (eat(","));
        if (!eat(")")) syntax();
      }
      return call(upper_name(name), args);
    }
    // A bare name is looked up as a memory variable first and only then as a field of the current
    // area (empty alias). A variable therefore hides a field with the same name.
    if (Value* v = find_var(name)) return *v;
    Value out;
    if (database_hook() && database_hook()->get_field("", name, out)) return out;
    throw_error(EG_NOVAR, "Variable no existe: " + name, "EVAL");
  }
  std::string ident() {
    ws();
    size_t s = i_;
    while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '_')) ++i_;
    // Digits and quotes were handled above, so an empty identifier here means a character no rule
    // accepts, such as "#".
    if (s == i_) syntax();
    return std::string(t_.substr(s, i_ - s));
  }
  static Value call(const std::string& f, Args& a) {
    // A registered function of the same name takes precedence over each fallback below.
    if (function_exists(f)) return call_function(f, a);
    if (f == "UPPER") {
      std::string s = arg(a, 0).s();
      // Only ASCII a to z are raised; accented letters pass through unchanged.
      for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
      return Value::str(s);
    }
    if (f == "ALLTRIM") {
      std::string s = arg(a, 0).s();
      size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
      return Value::str(b == std::string::npos ? "" : s.substr(b, e - b + 1));
    }
    if (f == "DTOS") return Value::str(day_to_dtos(arg(a, 0).d()));
    // The width defaults to 10 and the decimals to 0 when those arguments are not numbers.
    // STR(3.14159, 6, 2) gives "  3.14", and STR(123456, 3) overflows its width and gives "***".
    if (f == "STR") {
      int w = arg(a, 1).is_num() ? static_cast<int>(arg(a, 1).n()) : 10;
      int d = arg(a, 2).is_num() ? static_cast<int>(arg(a, 2).n()) : 0;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%*.*f", w, d, arg(a, 0).n());
      std::string s(buf);
      if (static_cast<int>(s.size()) > w) s = std::string(static_cast<size_t>(w), '*');
      return Value::str(s);
    }
    throw_error(EG_NOFUNC, "Función no existe: " + f, "EVAL");
  }
  std::string_view t_;
  size_t i_ = 0;
};

class TextBlock : public Block {
 public:
  explicit TextBlock(std::string t) : text_(std::move(t)) {}
  // Holds only the text: each call parses it again, so syntax and lookup errors surface when the
  // block is called, not when it is compiled.
  Value call(Args&) override { return Parser(text_).run(); }
  std::string text() const override { return text_; }
 private:
  std::string text_;
};

}  // namespace

Value eval(std::string_view text) { return Parser(text).run(); }

BlockPtr compile_block(std::string_view text) { return std::make_shared<TextBlock>(std::string(text)); }

// Any error in evaluating the text, syntax or otherwise, gives "U".
std::string type_of(std::string_view text) {
  try {
    return std::string(1, eval(text).type_letter());
  } catch (...) {
    return "U";
  }
}

}  // namespace xb
