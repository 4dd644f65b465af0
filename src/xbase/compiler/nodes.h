// The node kinds of a compiled expression (see node.h for the contract).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xbase/compiler/node.h"
#include "xbase/compiler/operators.h"
#include "xbase/database_hook.h"
#include "xbase/functions.h"
#include "xbase/references.h"

namespace xb::compiler {

class ConstNode : public Node {
 public:
  explicit ConstNode(Value v) : v_(std::move(v)) {}
 protected:
  Value run(Env*) override { return v_; }
 private:
  Value v_;
};

class ArrayNode : public Node {
 public:
  explicit ArrayNode(NodeList items) : items_(std::move(items)) {}
 protected:
  Value run(Env* env) override;
 private:
  NodeList items_;
};

// The body of a code block, shared by every block value made from it.
// Its body's memory is the home of the program it was compiled in.
struct BlockCode {
  int nparams = 0;
  NodeList body;
  std::string text;
};

class BlockNode : public Node {
 public:
  BlockNode(std::shared_ptr<BlockCode> code, ProgramHome* home) : code_(std::move(code)), home_(home) {}
 protected:
  Value run(Env* env) override;
 private:
  std::shared_ptr<BlockCode> code_;
  ProgramHome* home_;  // the home this node lives in
};

// A block parameter: `up` blocks out, slot `index`.
class ParamNode : public Node {
 public:
  ParamNode(int up, int index) : up_(up), index_(index) {}
  bool assignable() const override { return true; }
  Value load(Env* env, Target&) override { return slot(env); }
  void store(Env* env, Target&, Value v) override;
 protected:
  Value run(Env* env) override { return slot(env); }
 private:
  Env& owner(Env* env);
  Value& slot(Env* env);
  int up_, index_;
};

// The variable a name stands for, looked up again only when a variable has
// been created or removed since the last lookup (memvar_generation): a
// variable created after the text was compiled still wins over a field.
class VarLookup {
 public:
  explicit VarLookup(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  Value* find();
  void assign(Value v);
 private:
  std::string name_;
  uint64_t generation_ = 0;
  Value* var_ = nullptr;
};

// A bare name: a variable, else a field of the current work area.
class VarNode : public Node {
 public:
  explicit VarNode(std::string name) : var_(std::move(name)) {}
  const std::string& name() const { return var_.name(); }
  bool assignable() const override { return true; }
  void store(Env*, Target&, Value v) override { var_.assign(std::move(v)); }
 protected:
  Value run(Env* env) override;
 private:
  VarLookup var_;
  FieldCache field_;  // the field found when no variable has the name
};

// M->name / MEMVAR->name: a variable only.
class MemvarNode : public Node {
 public:
  explicit MemvarNode(std::string name) : var_(std::move(name)) {}
  bool assignable() const override { return true; }
  void store(Env*, Target&, Value v) override { var_.assign(std::move(v)); }
 protected:
  Value run(Env* env) override;
 private:
  VarLookup var_;
};

// @name in an argument list: the variable's value, and where the variable
// lives for the call that passes it (see xbase/references.h). A name that is
// a block parameter is that parameter; any other a memory variable, never a
// field. Evaluated alone (where no call takes the reference) it is the value.
class RefNode : public Node {
 public:
  explicit RefNode(std::string name) : name_(std::move(name)) {}
  RefNode(int up, int index) : up_(up), index_(index) {}
  // The target found by the last evaluation; invalid when it failed.
  RefTarget take_target() { return std::move(found_); }
 protected:
  Value run(Env* env) override;
 private:
  std::string name_;  // empty for a parameter
  int up_ = 0, index_ = 0;
  RefTarget found_;
};

// Evaluates argument nodes left to right into `args` and, when `refs` is
// given, registers there the ones passed by reference.
void eval_args(const NodeList& nodes, Env* env, Args& args, RefCall* refs);
bool has_ref(const NodeList& nodes);

// FIELD->name (alias empty), alias->name, or (expr)->name when alias_expr is
// set (its value names the area: an alias text or an area number).
class FieldNode : public Node {
 public:
  FieldNode(std::string alias, NodePtr alias_expr, bool alias_from_var, std::string name)
      : alias_(std::move(alias)), alias_expr_(std::move(alias_expr)),
        alias_from_var_(alias_from_var), name_(std::move(name)) {}
  bool assignable() const override { return true; }
  void prepare(Env* env, Target& t) override;
  Value load(Env* env, Target& t) override;
  void store(Env* env, Target& t, Value v) override;
 protected:
  Value run(Env* env) override;
 private:
  std::string alias_text(Env* env, Target* t);
  std::string alias_;
  NodePtr alias_expr_;
  bool alias_from_var_;  // &var->name: the variable's text is the alias
  std::string name_;
  FieldCache field_;
};

// alias->(expr, ...): evaluates in another work area and selects back.
class AliasExprNode : public Node {
 public:
  AliasExprNode(std::string alias, NodePtr alias_expr, bool alias_from_var, NodeList list)
      : alias_(std::move(alias)), alias_expr_(std::move(alias_expr)),
        alias_from_var_(alias_from_var), list_(std::move(list)) {}
 protected:
  Value run(Env* env) override;
 private:
  std::string alias_;
  NodePtr alias_expr_;
  bool alias_from_var_;
  NodeList list_;
};

// A call of a routine of the function table. The routine is looked up on
// first use and kept (a name, once registered, never changes: the first
// registration wins); each call runs in its own PrivateFrame like
// xb::call_function.
class CallNode : public Node {
 public:
  CallNode(std::string name, NodeList args)
      : name_(std::move(name)), args_(std::move(args)), has_refs_(has_ref(args_)) {}
  const std::string& name() const { return name_; }
 protected:
  Value run(Env* env) override;
 private:
  Value invoke(Args& args);
  std::string name_;
  NodeList args_;
  const Native* fn_ = nullptr;
  Value (*plain_)(Args&) = nullptr;  // fn_'s target when it is a plain function
  Args scratch_;
  bool busy_ = false;
  bool has_refs_;  // an argument is passed with "@"
};

class IifNode : public Node {
 public:
  IifNode(NodePtr c, NodePtr a, NodePtr b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
 protected:
  Value run(Env* env) override;
 private:
  NodePtr c_, a_, b_;
};

class BinaryNode : public Node {
 public:
  BinaryNode(BinOp op, NodePtr l, NodePtr r) : op_(op), l_(std::move(l)), r_(std::move(r)) {}
 protected:
  // The left operand first: the order of a function's arguments is not.
  Value run(Env* env) override {
    const Value l = l_->eval(env);
    return apply_binary(op_, l, r_->eval(env));
  }
 private:
  BinOp op_;
  NodePtr l_, r_;
};

// .AND. / .OR. with short-circuit.
class LogicNode : public Node {
 public:
  LogicNode(bool is_and, NodePtr l, NodePtr r) : and_(is_and), l_(std::move(l)), r_(std::move(r)) {}
 protected:
  Value run(Env* env) override;
 private:
  bool and_;
  NodePtr l_, r_;
};

class NotNode : public Node {
 public:
  explicit NotNode(NodePtr x) : x_(std::move(x)) {}
 protected:
  Value run(Env* env) override;
 private:
  NodePtr x_;
};

class NegNode : public Node {
 public:
  explicit NegNode(NodePtr x) : x_(std::move(x)) {}
 protected:
  Value run(Env* env) override { return negate(x_->eval(env)); }
 private:
  NodePtr x_;
};

// (a, b, c): left to right, the last value.
class ListNode : public Node {
 public:
  explicit ListNode(NodeList items) : items_(std::move(items)) {}
 protected:
  Value run(Env* env) override;
 private:
  NodeList items_;
};

class IndexNode : public Node {
 public:
  IndexNode(NodePtr base, NodePtr index) : base_(std::move(base)), index_(std::move(index)) {}
  bool assignable() const override { return true; }
  void prepare(Env* env, Target& t) override;
  Value load(Env* env, Target& t) override;
  void store(Env* env, Target& t, Value v) override;
 protected:
  Value run(Env* env) override;
 private:
  NodePtr base_, index_;
};

// obj:name, obj:name(args), and obj:name := v (sent as "_NAME").
class SendNode : public Node {
 public:
  SendNode(NodePtr recv, std::string name, NodeList args, bool call)
      : recv_(std::move(recv)), name_(std::move(name)), args_(std::move(args)), call_(call),
        has_refs_(has_ref(args_)) {}
  bool assignable() const override { return !call_; }
  void prepare(Env* env, Target& t) override;
  Value load(Env* env, Target& t) override;
  void store(Env* env, Target& t, Value v) override;
 protected:
  Value run(Env* env) override;
 private:
  Value send(const Value& recv, const std::string& message, Args& args);
  NodePtr recv_;
  std::string name_;
  NodeList args_;
  bool call_;
  bool has_refs_;
};

// x := v and the compound forms (op set).
class AssignNode : public Node {
 public:
  AssignNode(NodePtr target, bool compound, BinOp op, NodePtr value)
      : target_(std::move(target)), compound_(compound), op_(op), value_(std::move(value)) {}
 protected:
  Value run(Env* env) override;
 private:
  NodePtr target_;
  bool compound_;
  BinOp op_;
  NodePtr value_;
};

class IncDecNode : public Node {
 public:
  IncDecNode(NodePtr target, int delta, bool prefix) : target_(std::move(target)), delta_(delta), prefix_(prefix) {}
 protected:
  Value run(Env* env) override;
 private:
  NodePtr target_;
  int delta_;
  bool prefix_;
};

// &name (the variable's text compiled and evaluated now) and &(expr).
class MacroNode : public Node {
 public:
  MacroNode(std::string var, NodePtr expr) : var_(std::move(var)), expr_(std::move(expr)) {}
  const std::string& var() const { return var_; }
  bool assignable() const override { return true; }
  void prepare(Env* env, Target& t) override;
  Value load(Env* env, Target& t) override;
  void store(Env* env, Target& t, Value v) override;
 protected:
  Value run(Env* env) override;
 private:
  ProgramPtr compile_now(Env* env);
  std::string var_;
  NodePtr expr_;
};

// PUBLIC / PRIVATE name [:= value] [, ...], and name[n] for an array.
class DeclareNode : public Node {
 public:
  struct Item {
    std::string name;
    NodePtr init;
    NodePtr dim;
  };
  DeclareNode(bool is_public, std::vector<Item> items) : public_(is_public), items_(std::move(items)) {}
 protected:
  Value run(Env* env) override;
 private:
  bool public_;
  std::vector<Item> items_;
};

// Runs a compiled program's top node; used by macros, eval() and blocks made
// from text.
Value run_program(Program& p);

}  // namespace xb::compiler
