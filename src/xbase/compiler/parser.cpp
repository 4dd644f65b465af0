// Recursive-descent parser for xBase expressions. Precedence, loosest first:
// assignment (right to left), .OR., .AND., .NOT./!, comparisons and $,
// + -, * / %, ** ^, unary - + ++ --, then postfix [ ] : -> ++ --. A call's
// argument may be "@name", a variable passed by reference.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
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

// Thrown inside the parser and caught by parse_program, which turns why into a syntax_error for
// the whole text.
struct SyntaxFailure {
  std::string why;
};

// Accepts u as an abbreviation of full that is at least min_len long: with min_len 4, PUBL and
// PUBLIC match PUBLIC, but PUB and PUBLICS do not.
bool is_keyword(const std::string& u, const char* full, size_t min_len) {
  std::string f(full);
  return u.size() >= min_len && u.size() <= f.size() && f.compare(0, u.size(), u) == 0;
}

// The token vector of the previous parse, lent to the next one so that a
// parse allocates no token storage once texts of its length have been seen.
// A parse that finds it lent (none does today: parsing runs no code) simply
// starts with an empty vector.
class TokenBuffer {
 public:
  // Takes over the thread's spare vector and clears it, keeping its capacity.
  TokenBuffer() : toks_(std::move(spare())) { toks_.clear(); }
  ~TokenBuffer() {
    // Hands the vector back only when it has outgrown the current spare, so the spare keeps the
    // largest capacity seen on this thread.
    if (toks_.capacity() > spare().capacity()) spare() = std::move(toks_);
  }
  TokenBuffer(const TokenBuffer&) = delete;
  TokenBuffer& operator=(const TokenBuffer&) = delete;
  std::vector<Token>& tokens() { return toks_; }

 private:
  static std::vector<Token>& spare() {
    thread_local std::vector<Token> s;
    return s;
  }
  std::vector<Token> toks_;
};

// Program homes are all of one size and are freed by the thousand when the
// compile cache drops a generation. Their memory is kept for the next
// texts (at most one generation's worth) instead of going back to the
// general allocator: a compile then writes into memory just left by a
// dropped program, still in the processor's caches, and skips the
// allocator's bookkeeping for a block too large for its fast lists. Like
// the compile cache, it serves one thread.
class HomeRecycler {
 public:
  // A request of the pooled size is served from the most recently freed block. Any other size, or
  // an empty pool, goes to the global operator new.
  static void* take(size_t bytes) {
    Pool& p = pool();
    if (bytes == p.bytes && !p.blocks.empty()) {
      void* b = p.blocks.back();
      p.blocks.pop_back();
      return b;
    }
    return ::operator new(bytes);
  }
  // The first block given back fixes the pool's size. Blocks of that size are kept up to
  // kCacheGeneration and all others are freed. Once the pool's destructor has run, every block is
  // freed directly.
  static void give(void* block, size_t bytes) {
    if (!gone_) {
      Pool& p = pool();
      if (p.bytes == 0) p.bytes = bytes;
      if (bytes == p.bytes && p.blocks.size() < kCacheGeneration) {
        p.blocks.push_back(block);
        return;
      }
    }
    ::operator delete(block);
  }

 private:
  struct Pool {
    size_t bytes = 0;
    std::vector<void*> blocks;
    ~Pool() {
      for (void* b : blocks) ::operator delete(b);
      gone_ = true;  // programs freed later (the cache's own end) skip it
    }
  };
  static Pool& pool() {
    static Pool p;
    return p;
  }
  // Set by Pool's destructor and read by give, so blocks returned during static destruction do not
  // touch the destroyed pool.
  static inline bool gone_ = false;
};

// Sends allocate_shared's storage for ProgramHome through HomeRecycler. All instances compare
// equal because they share the one pool.
template <class T>
struct HomeAllocator {
  using value_type = T;
  HomeAllocator() = default;
  template <class U>
  HomeAllocator(const HomeAllocator<U>&) {}  // NOLINT: allocator rebinding
  T* allocate(size_t n) { return static_cast<T*>(HomeRecycler::take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { HomeRecycler::give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const HomeAllocator<U>&) const { return true; }
};

class Parser {
 public:
  explicit Parser(std::string_view text, std::vector<Token>& toks) : text_(text), toks_(toks) {
    toks_.reserve(text.size() / 2 + 2);
    Lexer(text).tokens(toks_);
    // A lexing error arrives as the last token, and its text becomes the syntax failure message.
    if (toks_.back().kind == Tok::Error) throw SyntaxFailure{std::string(toks_.back().text)};
  }

  ProgramPtr parse() {
    // Built from the home and the program member inside it, which ties the program to the home
    // that also holds the arena.
    ProgramPtr prog(home_, &home_->program);
    prog_ = prog.get();
    prog->calls = decltype(prog->calls)(ArenaAllocator<std::string_view>(arena_));
    // The source text is copied into the arena, so prog->text stays valid after the caller's text
    // is gone.
    auto* copy = static_cast<char*>(arena_->allocate(text_.size(), 1));
    std::copy(text_.begin(), text_.end(), copy);
    prog->text = std::string_view(copy, text_.size());
    // An empty text compiles to a NIL constant.
    if (at(Tok::End)) {
      prog->root = make<ConstNode>(Value());
      return prog;
    }
    // PUBLIC or PRIVATE is read as a statement only when another name follows it directly;
    // otherwise the identifier is parsed as an ordinary expression.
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
      NodeList items = parse_list(Tok::End);
      // A comma list of several expressions becomes a ListNode; a single expression is the root
      // itself.
      prog->root = items.size() == 1 ? std::move(items[0]) : make<ListNode>(std::move(items));
    }
    expect(Tok::End, "símbolo inesperado");
    return prog;
  }

 private:
  // Raises the nesting count on construction and lowers it on destruction, so the count stays
  // right when a SyntaxFailure unwinds the stack.
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) throw SyntaxFailure{"expresión demasiado anidada"};
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // Every node lives in the program's arena.
  template <class T, class... A>
  NodePtr make(A&&... args) {
    void* p = arena_->allocate(sizeof(T), alignof(T));
    return NodePtr(new (p) T(std::forward<A>(args)...));
  }

  NodeList list() { return NodeList(ArenaAllocator<NodePtr>(arena_)); }

  // advance never moves past the last token, so cur and peek stay inside the vector and keep
  // returning the final token once it is reached.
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

  // Items take the forms NAME, NAME[dim] and NAME := init or NAME = init, separated by commas; dim
  // and init are full expressions.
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
    return make<DeclareNode>(is_public, std::move(items));
  }

  // expr {, expr} up to (not including) `close`.
  NodeList parse_list(Tok close) {
    NodeList items = list();
    items.push_back(parse_expr());
    while (accept(Tok::Comma)) items.push_back(parse_expr());
    // The closing token is checked but not consumed; callers step past it themselves.
    if (!at(close)) fail(close == Tok::End ? "símbolo inesperado" : "falta cierre");
    return items;
  }

  // Arguments (which may be passed by reference) or array elements: empty
  // slots are NIL. Consumes `close`.
  NodeList parse_slots(Tok close) {
    // () gives no items, (,) gives two NIL items, and (a,,b) gives three items with a NIL in the
    // middle. @ starts a reference only in argument lists.
    NodeList items = list();
    if (accept(close)) return items;
    for (;;) {
      if (at(Tok::Comma) || at(close))
        items.push_back(make<ConstNode>(Value()));
      else if (close == Tok::RParen && accept(Tok::At))
        items.push_back(reference());
      else
        items.push_back(parse_expr());
      if (accept(Tok::Comma)) continue;
      expect(close, close == Tok::RParen ? "falta )" : "falta }");
      return items;
    }
  }

  // Assignment is right-associative because the right side is parsed with parse_expr again: in a
  // := b := 1, 1 is assigned to b and then to a. For plain := compound is false and op keeps its
  // Add default.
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
    // Assignability is checked on the left side after it has been parsed as an ordinary
    // expression.
    if (!lhs->assignable()) fail("asignación no válida");
    advance();
    NodePtr rhs = parse_expr();
    prog_->has_assign = true;
    return make<AssignNode>(std::move(lhs), compound, op, std::move(rhs));
  }

  NodePtr parse_or() {
    NodePtr l = parse_and();
    while (accept(Tok::Or)) l = make<LogicNode>(false, std::move(l), parse_and());
    return l;
  }

  NodePtr parse_and() {
    NodePtr l = parse_not();
    while (accept(Tok::And)) l = make<LogicNode>(true, std::move(l), parse_not());
    return l;
  }

  NodePtr parse_not() {
    // Each .NOT. adds a depth level because it recurses without passing through parse_expr.
    if (accept(Tok::Not)) {
      Depth d(*this);
      return make<NotNode>(parse_not());
    }
    return parse_rel();
  }

  // Comparisons are left-associative and can chain: a < b = c parses as (a < b) = c.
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
      l = make<BinaryNode>(op, std::move(l), parse_add());
    }
  }

  NodePtr parse_add() {
    NodePtr l = parse_mul();
    for (;;) {
      if (accept(Tok::Plus))
        l = make<BinaryNode>(BinOp::Add, std::move(l), parse_mul());
      else if (accept(Tok::Minus))
        l = make<BinaryNode>(BinOp::Sub, std::move(l), parse_mul());
      else
        return l;
    }
  }

  // The operator is tested with at before advancing, so a token that matches no operator leaves
  // the position where the caller expects it.
  NodePtr parse_mul() {
    NodePtr l = parse_pow();
    for (;;) {
      BinOp op;
      if (at(Tok::Star)) op = BinOp::Mul;
      else if (at(Tok::Slash)) op = BinOp::Div;
      else if (at(Tok::Percent)) op = BinOp::Mod;
      else return l;
      advance();
      l = make<BinaryNode>(op, std::move(l), parse_pow());
    }
  }

  // ** and ^ are left-associative here: 2 ^ 3 ^ 2 parses as (2 ^ 3) ^ 2.
  NodePtr parse_pow() {
    NodePtr l = parse_unary();
    while (accept(Tok::Power)) l = make<BinaryNode>(BinOp::Pow, std::move(l), parse_unary());
    return l;
  }

  // Prefix operators bind tighter than ^, so -2 ^ 2 parses as (-2) ^ 2. Unary + adds no node.
  NodePtr parse_unary() {
    Depth d(*this);
    if (accept(Tok::Minus)) return make<NegNode>(parse_unary());
    if (accept(Tok::Plus)) return parse_unary();
    if (accept(Tok::Not)) return make<NotNode>(parse_unary());
    // Prefix ++ and -- require an assignable operand and mark the program as assigning. The node's
    // last argument is true here and false in the postfix form.
    if (at(Tok::Inc) || at(Tok::Dec)) {
      int delta = advance().kind == Tok::Inc ? 1 : -1;
      NodePtr target = parse_unary();
      if (!target->assignable()) fail("++/-- sobre algo no asignable");
      prog_->has_assign = true;
      return make<IncDecNode>(std::move(target), delta, true);
    }
    return parse_postfix();
  }

  NodePtr parse_postfix() {
    NodePtr x = parse_primary();
    for (;;) {
      // a[i, j] builds nested IndexNodes, the same result as a[i][j].
      if (accept(Tok::LBracket)) {
        do {
          x = make<IndexNode>(std::move(x), parse_expr());
        } while (accept(Tok::Comma));
        expect(Tok::RBracket, "falta ]");
      } else if (accept(Tok::Colon)) {
        if (!at(Tok::Ident)) fail("se esperaba un mensaje");
        std::string name = upper_name(advance().text);
        prog_->has_send = true;
        if (accept(Tok::LParen))
          x = make<SendNode>(std::move(x), std::move(name), parse_slots(Tok::RParen), true);
        else
          x = make<SendNode>(std::move(x), std::move(name), list(), false);
      } else if (accept(Tok::Arrow)) {
        x = parse_alias(std::move(x));
      } else if (at(Tok::Inc) || at(Tok::Dec)) {
        if (!x->assignable()) fail("++/-- sobre algo no asignable");
        int delta = advance().kind == Tok::Inc ? 1 : -1;
        prog_->has_assign = true;
        x = make<IncDecNode>(std::move(x), delta, false);
      } else {
        return x;
      }
    }
  }

  // After "->": `left` names the area.
  NodePtr parse_alias(NodePtr left) {
    // FIELD-> and _FIELD-> leave the alias empty. M-> and MEMVAR-> select a memory variable and
    // accept only a name after them. A &var macro keeps its variable name with from_var set. Any
    // other left side is kept as an expression that gives the area.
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
      if (memvar) return make<MemvarNode>(std::move(field));
      return make<FieldNode>(std::move(alias), std::move(alias_expr), from_var, std::move(field));
    }
    // alias->(list) parses a list; parse_list stops at ")" and advance then consumes it.
    if (!memvar && accept(Tok::LParen)) {
      NodeList items = parse_list(Tok::RParen);
      advance();
      return make<AliasExprNode>(std::move(alias), std::move(alias_expr), from_var, std::move(items));
    }
    fail("se esperaba un campo tras ->");
  }

  NodePtr parse_primary() {
    // The token is consumed before the switch, so every case continues from the token after it.
    const Token t = advance();
    switch (t.kind) {
      case Tok::Number: return number(t.text);
      case Tok::String: return make<ConstNode>(Value::str(std::string(t.text)));
      case Tok::True: return make<ConstNode>(Value::logical(true));
      case Tok::False: return make<ConstNode>(Value::logical(false));
      case Tok::Ident: return name(t);
      // Parentheses around a single expression return that expression unwrapped; a comma list
      // becomes a ListNode.
      case Tok::LParen: {
        NodeList items = parse_list(Tok::RParen);
        advance();
        if (items.size() == 1) return std::move(items[0]);
        return make<ListNode>(std::move(items));
      }
      case Tok::LBrace:
        // "{|" starts a code block; any other "{" opens an array literal whose empty slots are
        // NIL.
        if (accept(Tok::Pipe)) return block(t);
        return make<ArrayNode>(parse_slots(Tok::RBrace));
      case Tok::MacroVar: {
        prog_->has_runtime_macro = true;
        return make<MacroNode>(upper_name(t.text), nullptr);
      }
      case Tok::MacroParen: {
        prog_->has_runtime_macro = true;
        NodePtr e = parse_expr();
        expect(Tok::RParen, "falta )");
        return make<MacroNode>(std::string(), std::move(e));
      }
      case Tok::End: fail("expresión incompleta");
      default: fail("símbolo inesperado");
    }
  }

  // The decimal count is the number of digits after the point: "12.50" gives 2 decimals and the
  // value 12.5. The value is read with the full count, and only the display count is then capped
  // at 16.
  NodePtr number(std::string_view digits) {
    size_t point = digits.find('.');
    int dec = point == std::string_view::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    double d = exact_number(digits, dec);
    if (dec > 16) dec = 16;
    return make<ConstNode>(Value::num(d, -1, dec));
  }

  // Up to 15 digits the digits form an exact integer and dividing it by an
  // exact power of ten rounds once, as strtod does; longer texts go to strtod.
  static double exact_number(std::string_view digits, int dec) {
    static const double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digits.size() <= 16) {
      long long m = 0;
      int count = 0;
      for (char c : digits)
        if (c != '.') m = m * 10 + (c - '0'), ++count;
      // For "12.50", m is 1250, count is 4, and 1250 / 1e2 gives 12.5. The 16-character and
      // 15-digit limits keep m within long long and dec at 15 or less, so kTens is indexed in
      // range.
      if (count <= 15) return static_cast<double>(m) / kTens[dec];
    }
    std::string s(digits);
    return std::strtod(s.c_str(), nullptr);
  }

  NodePtr name(const Token& t) {
    std::string u = upper_name(t.text);
    // IIF and IF compile to an IifNode instead of a call, and a missing third argument becomes a
    // NIL constant. Every other call records its name in prog_->calls.
    if (accept(Tok::LParen)) {
      NodeList args = parse_slots(Tok::RParen);
      if (u == "IIF" || u == "IF") {
        if (args.size() < 2 || args.size() > 3) fail("IIF necesita 2 o 3 argumentos");
        NodePtr b = args.size() == 3 ? std::move(args[2]) : make<ConstNode>(Value());
        return make<IifNode>(std::move(args[0]), std::move(args[1]), std::move(b));
      }
      NodePtr call = make<CallNode>(std::move(u), std::move(args));
      if (prog_->calls.empty()) prog_->calls.reserve(4);
      prog_->calls.push_back(static_cast<const CallNode&>(*call).name());
      return call;
    }
    if (u == "NIL") return make<ConstNode>(Value());
    // Block parameters, innermost block first.
    int up = 0;
    // Scopes are searched from the innermost outward. up counts how many scopes out the name was
    // found and k is its position; names found in no scope become variables.
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s, ++up)
      for (size_t k = 0; k < s->size(); ++k)
        if ((*s)[k] == u) return make<ParamNode>(up, static_cast<int>(k));
    return make<VarNode>(std::move(u));
  }

  // After "@": a variable's name, or M->name.
  NodePtr reference() {
    // Only a plain name, M->name or MEMVAR->name may follow @; a following (, ->, [ or : is
    // refused.
    if (!at(Tok::Ident)) fail("se esperaba un nombre tras @");
    std::string u = upper_name(advance().text);
    if ((u == "M" || u == "MEMVAR") && accept(Tok::Arrow)) {
      if (!at(Tok::Ident)) fail("se esperaba un nombre tras @");
      return make<RefNode>(upper_name(advance().text));
    }
    if (at(Tok::LParen) || at(Tok::Arrow) || at(Tok::LBracket) || at(Tok::Colon))
      fail("solo una variable se pasa por referencia");
    int up = 0;
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s, ++up)
      for (size_t k = 0; k < s->size(); ++k)
        if ((*s)[k] == u) return make<RefNode>(up, static_cast<int>(k));
    return make<RefNode>(std::move(u));
  }

  // After "{|".
  NodePtr block(const Token& open) {
    // A block without parameters pushes no scope. The pop is guarded by nparams, so it always
    // matches the push.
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
    // {||} leaves the body empty. The block's source text from "{" to "}" is kept, cut from the
    // text at the two brace tokens' positions.
    if (!at(Tok::RBrace)) code->body = parse_list(Tok::RBrace);
    if (code->nparams > 0) scopes_.pop_back();
    const Token close = advance();  // "}"
    code->text = std::string(text_.substr(open.pos, close.pos + 1 - open.pos));
    return make<BlockNode>(std::move(code), home_.get());
  }

  std::string_view text_;
  // Each parse makes a new ProgramHome through HomeAllocator, so its storage comes from
  // HomeRecycler.
  std::shared_ptr<ProgramHome> home_ = std::allocate_shared<ProgramHome>(HomeAllocator<ProgramHome>());
  // The arena lives inside the home; all nodes and the copied text are allocated in it.
  NodeArena* arena_ = &home_->arena;
  std::vector<Token>& toks_;
  size_t i_ = 0;
  int depth_ = 0;
  // Set at the start of parse. The recursive methods use it to set the has_assign, has_send,
  // has_block and has_runtime_macro flags and to record calls.
  Program* prog_ = nullptr;
  // One vector of uppercase parameter names for each enclosing block that has parameters.
  std::vector<std::vector<std::string>> scopes_;
};

}  // namespace

// Any SyntaxFailure from lexing or parsing becomes a syntax_error on the whole text. The
// TokenBuffer is destroyed before the handler runs, so the token storage goes back to the spare on
// failure as well.
ProgramPtr parse_program(std::string_view text) {
  try {
    TokenBuffer buffer;
    Parser p(text, buffer.tokens());
    return p.parse();
  } catch (const SyntaxFailure& f) {
    syntax_error(text, f.why);
  }
}

}  // namespace xb::compiler
