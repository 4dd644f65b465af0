// Recursive-descent parser for xBase expressions. Precedence, loosest first:
// assignment (right to left), .OR., .AND., .NOT./!, comparisons and $,
// + -, * / %, ** ^, unary - + ++ --, then postfix [ ] : -> ++ --.
#include <cstdlib>
#include <string>
#include <vector>

#include "xbase/compiler/compile.h"
#include "xbase/compiler/faults.h"
#include "xbase/compiler/lexer.h"
#include "xbase/compiler/nodes.h"
#include "xbase/memvars.h"

namespace xb::compiler {

namespace {

// Deeper nesting than this is refused: no real expression comes near it,
// and it keeps the parser's and the evaluator's recursion bounded.
constexpr int kMaxDepth = 200;

struct SyntaxFailure {
  std::string why;
};

bool is_keyword(const std::string& u, const char* full, size_t min_len) {
  std::string f(full);
  return u.size() >= min_len && u.size() <= f.size() && f.compare(0, u.size(), u) == 0;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    Lexer lex(text);
    for (;;) {
      Token t = lex.next();
      if (t.kind == Tok::Error) throw SyntaxFailure{std::string(t.text)};
      toks_.push_back(t);
      if (t.kind == Tok::End) break;
    }
  }

  ProgramPtr parse() {
    auto prog = std::make_shared<Program>();
    prog_ = prog.get();
    prog->text = std::string(text_);
    if (at(Tok::End)) {
      prog->root = std::make_unique<ConstNode>(Value());
      return prog;
    }
    if (at(Tok::Ident) && peek(1).kind == Tok::Ident) {
      std::string u = upper_name(cur().text);
      if (is_keyword(u, "PUBLIC", 4)) {
        prog->root = parse_declare(true);
        prog->is_statement = true;
      } else if (is_keyword(u, "PRIVATE", 4)) {
        prog->root = parse_declare(false);
        prog->is_statement = true;
      }
    }
    if (!prog->root) {
      std::vector<NodePtr> items = parse_list(Tok::End);
      prog->root = items.size() == 1 ? std::move(items[0]) : std::make_unique<ListNode>(std::move(items));
    }
    expect(Tok::End, "símbolo inesperado");
    return prog;
  }

 private:
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) throw SyntaxFailure{"expresión demasiado anidada"};
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  const Token& cur() const { return toks_[i_]; }
  const Token& peek(size_t k) const {
    size_t j = i_ + k;
    return j < toks_.size() ? toks_[j] : toks_.back();
  }
  bool at(Tok k) const { return cur().kind == k; }
  Token advance() {
    Token t = cur();
    if (i_ + 1 < toks_.size()) ++i_;
    return t;
  }
  bool accept(Tok k) {
    if (!at(k)) return false;
    advance();
    return true;
  }
  void expect(Tok k, const char* why) {
    if (!accept(k)) fail(why);
  }
  [[noreturn]] void fail(const char* why) { throw SyntaxFailure{why}; }

  NodePtr parse_declare(bool is_public) {
    advance();  // PUBLIC / PRIVATE
    std::vector<DeclareNode::Item> items;
    do {
      if (!at(Tok::Ident)) fail("se esperaba un nombre");
      DeclareNode::Item item;
      item.name = upper_name(advance().text);
      if (accept(Tok::LBracket)) {
        item.dim = parse_expr();
        expect(Tok::RBracket, "falta ]");
      }
      if (accept(Tok::Assign) || accept(Tok::Eq)) item.init = parse_expr();
      items.push_back(std::move(item));
    } while (accept(Tok::Comma));
    return std::make_unique<DeclareNode>(is_public, std::move(items));
  }

  // expr {, expr} up to (not including) `close`.
  std::vector<NodePtr> parse_list(Tok close) {
    std::vector<NodePtr> items;
    items.push_back(parse_expr());
    while (accept(Tok::Comma)) items.push_back(parse_expr());
    if (!at(close)) fail(close == Tok::End ? "símbolo inesperado" : "falta cierre");
    return items;
  }

  // Arguments or array elements: empty slots are NIL. Consumes `close`.
  std::vector<NodePtr> parse_slots(Tok close) {
    std::vector<NodePtr> items;
    if (accept(close)) return items;
    for (;;) {
      if (at(Tok::Comma) || at(close))
        items.push_back(std::make_unique<ConstNode>(Value()));
      else
        items.push_back(parse_expr());
      if (accept(Tok::Comma)) continue;
      expect(close, close == Tok::RParen ? "falta )" : "falta }");
      return items;
    }
  }

  NodePtr parse_expr() {
    Depth d(*this);
    NodePtr lhs = parse_or();
    bool compound = true;
    BinOp op = BinOp::Add;
    switch (cur().kind) {
      case Tok::Assign: compound = false; break;
      case Tok::PlusAssign: op = BinOp::Add; break;
      case Tok::MinusAssign: op = BinOp::Sub; break;
      case Tok::StarAssign: op = BinOp::Mul; break;
      case Tok::SlashAssign: op = BinOp::Div; break;
      case Tok::PercentAssign: op = BinOp::Mod; break;
      case Tok::PowerAssign: op = BinOp::Pow; break;
      default: return lhs;
    }
    if (!lhs->assignable()) fail("asignación no válida");
    advance();
    NodePtr rhs = parse_expr();
    return std::make_unique<AssignNode>(std::move(lhs), compound, op, std::move(rhs));
  }

  NodePtr parse_or() {
    NodePtr l = parse_and();
    while (accept(Tok::Or)) l = std::make_unique<LogicNode>(false, std::move(l), parse_and());
    return l;
  }

  NodePtr parse_and() {
    NodePtr l = parse_not();
    while (accept(Tok::And)) l = std::make_unique<LogicNode>(true, std::move(l), parse_not());
    return l;
  }

  NodePtr parse_not() {
    if (accept(Tok::Not)) {
      Depth d(*this);
      return std::make_unique<NotNode>(parse_not());
    }
    return parse_rel();
  }

  NodePtr parse_rel() {
    NodePtr l = parse_add();
    for (;;) {
      BinOp op;
      switch (cur().kind) {
        case Tok::Eq: op = BinOp::Eq; break;
        case Tok::ExactEq: op = BinOp::ExactEq; break;
        case Tok::NotEq: op = BinOp::NotEq; break;
        case Tok::Less: op = BinOp::Less; break;
        case Tok::LessEq: op = BinOp::LessEq; break;
        case Tok::Greater: op = BinOp::Greater; break;
        case Tok::GreaterEq: op = BinOp::GreaterEq; break;
        case Tok::Dollar: op = BinOp::In; break;
        default: return l;
      }
      advance();
      l = std::make_unique<BinaryNode>(op, std::move(l), parse_add());
    }
  }

  NodePtr parse_add() {
    NodePtr l = parse_mul();
    for (;;) {
      if (accept(Tok::Plus))
        l = std::make_unique<BinaryNode>(BinOp::Add, std::move(l), parse_mul());
      else if (accept(Tok::Minus))
        l = std::make_unique<BinaryNode>(BinOp::Sub, std::move(l), parse_mul());
      else
        return l;
    }
  }

  NodePtr parse_mul() {
    NodePtr l = parse_pow();
    for (;;) {
      BinOp op;
      if (at(Tok::Star)) op = BinOp::Mul;
      else if (at(Tok::Slash)) op = BinOp::Div;
      else if (at(Tok::Percent)) op = BinOp::Mod;
      else return l;
      advance();
      l = std::make_unique<BinaryNode>(op, std::move(l), parse_pow());
    }
  }

  NodePtr parse_pow() {
    NodePtr l = parse_unary();
    while (accept(Tok::Power)) l = std::make_unique<BinaryNode>(BinOp::Pow, std::move(l), parse_unary());
    return l;
  }

  NodePtr parse_unary() {
    Depth d(*this);
    if (accept(Tok::Minus)) return std::make_unique<NegNode>(parse_unary());
    if (accept(Tok::Plus)) return parse_unary();
    if (accept(Tok::Not)) return std::make_unique<NotNode>(parse_unary());
    if (at(Tok::Inc) || at(Tok::Dec)) {
      int delta = advance().kind == Tok::Inc ? 1 : -1;
      NodePtr target = parse_unary();
      if (!target->assignable()) fail("++/-- sobre algo no asignable");
      return std::make_unique<IncDecNode>(std::move(target), delta, true);
    }
    return parse_postfix();
  }

  NodePtr parse_postfix() {
    NodePtr x = parse_primary();
    for (;;) {
      if (accept(Tok::LBracket)) {
        do {
          x = std::make_unique<IndexNode>(std::move(x), parse_expr());
        } while (accept(Tok::Comma));
        expect(Tok::RBracket, "falta ]");
      } else if (accept(Tok::Colon)) {
        if (!at(Tok::Ident)) fail("se esperaba un mensaje");
        std::string name = upper_name(advance().text);
        if (accept(Tok::LParen))
          x = std::make_unique<SendNode>(std::move(x), std::move(name), parse_slots(Tok::RParen), true);
        else
          x = std::make_unique<SendNode>(std::move(x), std::move(name), std::vector<NodePtr>{}, false);
      } else if (accept(Tok::Arrow)) {
        x = parse_alias(std::move(x));
      } else if (at(Tok::Inc) || at(Tok::Dec)) {
        if (!x->assignable()) fail("++/-- sobre algo no asignable");
        int delta = advance().kind == Tok::Inc ? 1 : -1;
        x = std::make_unique<IncDecNode>(std::move(x), delta, false);
      } else {
        return x;
      }
    }
  }

  // After "->": `left` names the area.
  NodePtr parse_alias(NodePtr left) {
    std::string alias;
    NodePtr alias_expr;
    bool from_var = false;
    bool memvar = false;
    if (auto* v = dynamic_cast<VarNode*>(left.get())) {
      alias = v->name();
      if (alias == "FIELD" || alias == "_FIELD") alias.clear();
      else if (alias == "M" || alias == "MEMVAR") memvar = true;
    } else if (auto* m = dynamic_cast<MacroNode*>(left.get()); m && !m->var().empty()) {
      alias = m->var();
      from_var = true;
    } else {
      alias_expr = std::move(left);
    }
    if (at(Tok::Ident)) {
      std::string field = upper_name(advance().text);
      if (memvar) return std::make_unique<MemvarNode>(std::move(field));
      return std::make_unique<FieldNode>(std::move(alias), std::move(alias_expr), from_var, std::move(field));
    }
    if (!memvar && accept(Tok::LParen)) {
      std::vector<NodePtr> list = parse_list(Tok::RParen);
      advance();
      return std::make_unique<AliasExprNode>(std::move(alias), std::move(alias_expr), from_var, std::move(list));
    }
    fail("se esperaba un campo tras ->");
  }

  NodePtr parse_primary() {
    const Token t = advance();
    switch (t.kind) {
      case Tok::Number: return number(t.text);
      case Tok::String: return std::make_unique<ConstNode>(Value::str(std::string(t.text)));
      case Tok::True: return std::make_unique<ConstNode>(Value::logical(true));
      case Tok::False: return std::make_unique<ConstNode>(Value::logical(false));
      case Tok::Ident: return name(t);
      case Tok::LParen: {
        std::vector<NodePtr> items = parse_list(Tok::RParen);
        advance();
        if (items.size() == 1) return std::move(items[0]);
        return std::make_unique<ListNode>(std::move(items));
      }
      case Tok::LBrace:
        if (accept(Tok::Pipe)) return block(t);
        return std::make_unique<ArrayNode>(parse_slots(Tok::RBrace));
      case Tok::MacroVar: {
        prog_->has_runtime_macro = true;
        return std::make_unique<MacroNode>(upper_name(t.text), nullptr);
      }
      case Tok::MacroParen: {
        prog_->has_runtime_macro = true;
        NodePtr e = parse_expr();
        expect(Tok::RParen, "falta )");
        return std::make_unique<MacroNode>(std::string(), std::move(e));
      }
      case Tok::End: fail("expresión incompleta");
      default: fail("símbolo inesperado");
    }
  }

  NodePtr number(std::string_view digits) {
    std::string s(digits);
    double d = std::strtod(s.c_str(), nullptr);
    size_t point = s.find('.');
    int dec = point == std::string::npos ? 0 : static_cast<int>(s.size() - point - 1);
    if (dec > 16) dec = 16;
    return std::make_unique<ConstNode>(Value::num(d, -1, dec));
  }

  NodePtr name(const Token& t) {
    std::string u = upper_name(t.text);
    if (accept(Tok::LParen)) {
      std::vector<NodePtr> args = parse_slots(Tok::RParen);
      if (u == "IIF" || u == "IF") {
        if (args.size() < 2 || args.size() > 3) fail("IIF necesita 2 o 3 argumentos");
        NodePtr b = args.size() == 3 ? std::move(args[2]) : std::make_unique<ConstNode>(Value());
        return std::make_unique<IifNode>(std::move(args[0]), std::move(args[1]), std::move(b));
      }
      prog_->calls.push_back(u);
      return std::make_unique<CallNode>(std::move(u), std::move(args));
    }
    if (u == "NIL") return std::make_unique<ConstNode>(Value());
    // Block parameters, innermost block first.
    int up = 0;
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s, ++up)
      for (size_t k = 0; k < s->size(); ++k)
        if ((*s)[k] == u) return std::make_unique<ParamNode>(up, static_cast<int>(k));
    return std::make_unique<VarNode>(std::move(u));
  }

  // After "{|".
  NodePtr block(const Token& open) {
    Depth d(*this);
    prog_->has_block = true;
    auto code = std::make_shared<BlockCode>();
    std::vector<std::string> params;
    if (!at(Tok::Pipe)) {
      do {
        if (!at(Tok::Ident)) fail("se esperaba un parámetro");
        params.push_back(upper_name(advance().text));
      } while (accept(Tok::Comma));
    }
    expect(Tok::Pipe, "falta |");
    code->nparams = static_cast<int>(params.size());
    if (!params.empty()) scopes_.push_back(std::move(params));
    if (!at(Tok::RBrace)) code->body = parse_list(Tok::RBrace);
    if (code->nparams > 0) scopes_.pop_back();
    const Token close = advance();  // "}"
    code->text = std::string(text_.substr(open.pos, close.pos + 1 - open.pos));
    return std::make_unique<BlockNode>(std::move(code));
  }

  std::string_view text_;
  std::vector<Token> toks_;
  size_t i_ = 0;
  int depth_ = 0;
  Program* prog_ = nullptr;
  std::vector<std::vector<std::string>> scopes_;
};

}  // namespace

ProgramPtr parse_program(std::string_view text) {
  try {
    Parser p(text);
    return p.parse();
  } catch (const SyntaxFailure& f) {
    syntax_error(text, f.why);
  }
}

}  // namespace xb::compiler
