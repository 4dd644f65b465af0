/*
 * Implements the run, prepare, load and store methods of the node kinds, the arena that holds
 * their memory, and the error boundary every node passes through. Evaluation goes top-down: each
 * run evaluates its children through eval, so an error is handled at the innermost node that
 * raised it. An assignment calls prepare, then load for the compound forms, then store on its
 * target node, with a Target carrying the resolved parts between the three calls. Block values are
 * CodeBlock objects that keep the ProgramHome, the shared BlockCode and the Env they were made in;
 * a call with parameters builds a fresh Env linked to that one. Shared state touched here includes
 * the memory-variable generation, the database hook's selected area and the per-node scratch of
 * CallNode.
 */
#include "xbase/compiler/nodes.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "xbase/compiler/compile.h"
#include "xbase/compiler/faults.h"
#include "xbase/database_hook.h"
#include "xbase/memvars.h"

namespace xb::compiler {

namespace {

// With `memory` set, the Error gets EG_MEM and a fixed description; otherwise it gets
// EG_UNSUPPORTED and the exception's what() text.
ErrorPtr error_from_exception(const std::exception& ex, bool memory) {
  auto e = std::make_shared<Error>();
  e->gen_code = memory ? EG_MEM : EG_UNSUPPORTED;
  e->description = memory ? std::string("Memoria insuficiente") : "Error interno: " + std::string(ex.what());
  return e;
}

// A block value made from a BlockCode; `parent` is the Env it was made in.
class CodeBlock : public Block {
 public:
  CodeBlock(std::shared_ptr<ProgramHome> home, std::shared_ptr<BlockCode> code, std::shared_ptr<Env> parent)
      : home_(std::move(home)), code_(std::move(code)), parent_(std::move(parent)) {}

  Value call(Args& args) override {
    try {
      check_stack();
    } catch (const XbError& x) {
      raise(*x.error());  // catastrophic: ends in QuitRequest
      return Value();
    }
    // A block without parameters runs directly in the Env it was made in, which is null for a
    // block made at top level.
    Env* env = parent_.get();
    std::shared_ptr<Env> own;
    if (code_->nparams > 0) {
      own = std::make_shared<Env>();
      own->vars.resize(static_cast<size_t>(code_->nparams));
      // Missing arguments leave their slots as default Values and surplus arguments are dropped:
      // with nparams 2 and three arguments only the first two are copied.
      for (size_t i = 0; i < own->vars.size() && i < args.size(); ++i) own->vars[i] = args[i];
      own->parent = parent_;
      // Calls that pass references take a separate path so that ref_args is set only while the
      // body runs.
      if (is_ref_call(args)) return run_with_refs(*own, args);
      env = own.get();
    }
    Value result;
    // The block yields the value of its last expression; an empty body yields a default Value.
    for (auto& n : code_->body) result = n->eval(env);
    return result;
  }

  std::string text() const override { return code_->text; }

 private:
  // Some parameters are the caller's variables: an assignment to one
  // reaches the variable at once (ParamNode::store).
  Value run_with_refs(Env& own, Args& args) {
    // While this is set, ParamNode::store writes a by-reference parameter through to the caller's
    // variable.
    own.ref_args = &args;
    // A block made meanwhile may keep the Env beyond this call.
    struct Forget {
      Env& env;
      // Cleared on every exit, unwinding included, because `args` does not outlive this call while
      // the Env may.
      ~Forget() { env.ref_args = nullptr; }
    } forget{own};
    Value result;
    for (auto& n : code_->body) result = n->eval(&own);
    // A parameter handed on by reference (F(@n)) changed only in its slot:
    // the caller's variable takes its last value.
    for (size_t i = 0; i < own.vars.size() && i < args.size(); ++i)
      if (is_ref_arg(args, i)) set_ref_arg(args, i, own.vars[i]);
    return result;
  }

  std::shared_ptr<ProgramHome> home_;  // declared first: outlives the body's nodes
  std::shared_ptr<BlockCode> code_;
  std::shared_ptr<Env> parent_;
};

// Indexes are 1-based and truncated: on a 3-element array, 2.7 gives slot 1, while 0.5 truncates
// to 0 and is a bound error; a NaN fails both comparisons and is a bound error too. `assigning`
// picks code 1069 over 1068.
size_t element_index(const Value& base, const Value& index, bool assigning) {
  if (!base.is_array() || !index.is_num()) type_mismatch("[]", assigning ? 1069 : 1068, {base, index});
  double d = std::trunc(index.n());
  double size = static_cast<double>(base.a()->items.size());
  if (!(d >= 1 && d <= size)) bound_error(assigning, {base, index});
  return static_cast<size_t>(d) - 1;
}

// Restores the selected work area when leaving alias->(...).
class AreaRestore {
 public:
  AreaRestore(DatabaseHook* h, int area) : h_(h), area_(area) {}
  ~AreaRestore() { h_->select_area(area_); }
  AreaRestore(const AreaRestore&) = delete;
  AreaRestore& operator=(const AreaRestore&) = delete;
 private:
  DatabaseHook* h_;
  int area_;
};

// A string is upper-cased; a finite number from 0 up to below 1e6 becomes the decimal text of its
// truncated value, so 3.9 gives "3"; anything else is a type mismatch with code 1065.
std::string alias_of_value(const Value& v) {
  if (v.is_str()) return upper_name(v.s());
  if (v.is_num() && std::isfinite(v.n()) && v.n() >= 0 && v.n() < 1e6)
    return std::to_string(static_cast<long>(v.n()));
  type_mismatch("->", 1065, {v});
}

}  // namespace

// ---- memory ---------------------------------------------------------------

NodeArena::~NodeArena() {
  // Only the extra chunks are freed: the first chunk is a member of the arena itself.
  while (last_) {
    Chunk* previous = last_->previous;
    ::operator delete(last_);
    last_ = previous;
  }
}

// Alignments are powers of two: the padding to the next multiple is a mask
// of the address's negation, with no division.
static size_t padding_for(const std::byte* p, size_t align) {
  // Example: address 0x1003 with alignment 8 gives (-0x1003) & 7 = 5, so the block starts at
  // 0x1008.
  return static_cast<size_t>(-reinterpret_cast<uintptr_t>(p)) & (align - 1);
}

// A bump allocator: memory is never handed back one block at a time, only with the whole arena.
void* NodeArena::allocate(size_t size, size_t align) {
  size_t skip = padding_for(free_, align);
  if (skip + size > left_) {
    // Chunks small enough for the allocator's per-thread caches: a short
    // text takes one or two.
    constexpr size_t kChunk = 1000;
    // Normally a chunk holds kChunk bytes in all, but a larger request gets size + align so it
    // fits after any padding: size 2000 with alignment 8 gets a 2008-byte body. The rest of the
    // current chunk is abandoned.
    const size_t body = size + align > kChunk - sizeof(Chunk) ? size + align : kChunk - sizeof(Chunk);
    auto* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + body));
    chunk->previous = last_;
    last_ = chunk;
    free_ = reinterpret_cast<std::byte*>(chunk + 1);
    left_ = body;
    // The padding is worked out again for the new chunk's start address.
    skip = padding_for(free_, align);
  }
  std::byte* p = free_ + skip;
  free_ = p + size;
  left_ -= skip + size;
  return p;
}

// ---- boundary -------------------------------------------------------------

Value Node::eval(Env* env) {
  try {
    return run(env);
  } catch (const XbError& x) {
    return recover(env, x.error());
  } catch (const std::bad_alloc& ex) {
    return recover(env, error_from_exception(ex, true));
  } catch (const std::exception& ex) {
    return recover(env, error_from_exception(ex, false));
  }
}

Value Node::recover(Env* env, ErrorPtr err) {
  // A null error becomes a blank Error, so the handler always receives one.
  if (!err) err = std::make_shared<Error>();
  for (;;) {
    // At a node both answers can be honoured: retry runs the node again,
    // default yields a value. A catastrophic error (stack exhaustion) allows
    // neither, so it always ends the program.
    if (err->severity != Severity::Catastrophic) {
      // Set on each round, because a retry that fails again brings a new Error object.
      err->can_retry = true;
      err->can_default = true;
    }
    // Any other answer the handler returns is taken as Retry.
    if (raise(*err) == ErrorAction::Default) return err->cargo;
    const int tries = err->tries;
    try {
      return run(env);
    } catch (const XbError& x) {
      err = x.error() ? x.error() : std::make_shared<Error>();
    } catch (const std::bad_alloc& ex) {
      err = error_from_exception(ex, true);
    } catch (const std::exception& ex) {
      err = error_from_exception(ex, false);
    }
    // A new error from the retry keeps at least the previous error's tries count, so a handler
    // that counts retries sees the count carried over.
    if (err->tries < tries) err->tries = tries;
  }
}

Value run_program(Program& p) { return p.root->eval(nullptr); }

// ---- values ---------------------------------------------------------------

Value ArrayNode::run(Env* env) {
  std::vector<Value> items;
  items.reserve(items_.size());
  for (auto& n : items_) items.push_back(n->eval(env));
  return Value::array(std::move(items));
}

Value BlockNode::run(Env* env) {
  // The current Env is captured by shared ownership, which works because an Env is only made by
  // make_shared; the home is kept too, so the block's nodes stay alive.
  std::shared_ptr<Env> parent = env ? env->shared_from_this() : nullptr;
  return Value::block(std::make_shared<CodeBlock>(home_->shared_from_this(), code_, std::move(parent)));
}

Env& ParamNode::owner(Env* env) {
  // Walks `up_` parents out; too few levels or an index past the slots raises an undefined
  // variable named "parámetro".
  for (int i = 0; i < up_ && env; ++i) env = env->parent.get();
  if (!env || static_cast<size_t>(index_) >= env->vars.size()) undefined_variable("parámetro");
  return *env;
}

Value& ParamNode::slot(Env* env) { return owner(env).vars[static_cast<size_t>(index_)]; }

void ParamNode::store(Env* env, Target&, Value v) {
  Env& e = owner(env);
  const size_t i = static_cast<size_t>(index_);
  // The caller's variable is written first and then the local slot, so reads inside the block and
  // the caller both see the new value.
  if (e.ref_args && is_ref_arg(*e.ref_args, i)) set_ref_arg(*e.ref_args, i, v);
  e.vars[i] = std::move(v);
}

// ---- variables and fields --------------------------------------------------

Value* VarLookup::find() {
  // The cached pointer is reused until a variable has been created or removed since the last
  // lookup.
  const uint64_t now = memvar_generation();
  if (now != generation_) {
    var_ = find_var(name_);
    generation_ = now;
  }
  return var_;
}

void VarLookup::assign(Value v) {
  if (Value* cur = find()) {
    *cur = std::move(v);
    return;
  }
  set_var(name_, std::move(v));  // creates a private: the generation moves on
}

// The field of the current area a bare name stands for. Kept apart from
// VarNode::run so that the value is built in the caller's result, not moved.
static Value current_area_field(const std::string& name, FieldCache& cache) {
  Value out;
  DatabaseHook* h = database_hook();
  // No hook, or no such field in the current area, reports the bare name as an undefined variable.
  if (!h || !h->get_field_cached({}, name, cache, out)) undefined_variable(name);
  return out;
}

Value VarNode::run(Env*) {
  // A variable of that name wins over a field.
  if (const Value* v = var_.find()) return *v;
  return current_area_field(var_.name(), field_);
}

Value MemvarNode::run(Env*) {
  if (const Value* v = var_.find()) return *v;
  undefined_variable(var_.name());
}

std::string FieldNode::alias_text(Env* env, Target* t) {
  // A prepared Target already carries the alias, so an assignment evaluates the alias expression
  // only once; run passes no Target and resolves it afresh.
  if (t && t->base.is_str()) return t->base.s();
  if (alias_from_var_) {
    const Value* v = find_var(alias_);
    if (!v) undefined_variable(alias_);
    return alias_of_value(*v);
  }
  if (alias_expr_) return alias_of_value(alias_expr_->eval(env));
  return alias_;
}

// A field the hook would not read or write: an unknown alias, else an
// unknown field of that area (or of the current one).
[[noreturn]] static void field_not_found(DatabaseHook* h, const std::string& alias, const std::string& name) {
  // Tries to select the alias, then selects back the previous area, to tell an unknown alias from
  // an unknown field of a known one.
  if (!alias.empty()) {
    if (!h) undefined_alias(alias);
    int prev = h->select_alias(alias);
    if (prev < 0) undefined_alias(alias);
    h->select_area(prev);
    undefined_variable(alias + "->" + name);
  }
  undefined_variable(name);
}

void FieldNode::prepare(Env* env, Target& t) { t.base = Value::str(alias_text(env, nullptr)); }

Value FieldNode::load(Env* env, Target& t) {
  std::string alias = alias_text(env, &t);
  DatabaseHook* h = database_hook();
  Value out;
  if (h && h->get_field_cached(alias, name_, field_, out)) return out;
  field_not_found(h, alias, name_);
}

void FieldNode::store(Env* env, Target& t, Value v) {
  std::string alias = alias_text(env, &t);
  DatabaseHook* h = database_hook();
  if (h && h->put_field(alias, name_, v)) return;
  field_not_found(h, alias, name_);
}

Value FieldNode::run(Env* env) {
  Target t;
  return load(env, t);
}

// The alias is resolved in the same order as FieldNode's: a variable's text, then an expression,
// then the literal name.
Value AliasExprNode::run(Env* env) {
  std::string alias;
  if (alias_from_var_) {
    const Value* v = find_var(alias_);
    if (!v) undefined_variable(alias_);
    alias = alias_of_value(*v);
  } else if (alias_expr_) {
    alias = alias_of_value(alias_expr_->eval(env));
  } else {
    alias = alias_;
  }
  DatabaseHook* h = database_hook();
  if (!h) undefined_alias(alias);
  int prev = h->select_alias(alias);
  if (prev < 0) undefined_alias(alias);
  // Selects the previous area back on any exit from the list, normal or unwinding.
  AreaRestore restore(h, prev);
  Value result;
  for (auto& n : list_) result = n->eval(env);
  return result;
}

Value RefNode::run(Env* env) {
  // Reset first, so that a failed evaluation leaves an invalid target for take_target.
  found_ = RefTarget();
  RefTarget t;
  Value* v = nullptr;
  if (name_.empty()) {
    for (int i = 0; i < up_ && env; ++i) env = env->parent.get();
    if (!env || static_cast<size_t>(index_) >= env->vars.size()) undefined_variable("parámetro");
    t.slot = &env->vars[static_cast<size_t>(index_)];
    // The reference shares ownership of the Env, so the slot stays valid while the call uses it.
    t.slot_owner = env->shared_from_this();
    v = t.slot;
  } else {
    if (!locate_memvar(name_, t) || !(v = memvar_of(t))) undefined_variable(name_);
  }
  Value out = *v;
  // The target is kept only once the value has been read successfully.
  found_ = std::move(t);
  return out;
}

// ---- calls ------------------------------------------------------------------

bool has_ref(const NodeList& nodes) {
  // Only direct arguments are checked: a RefNode nested deeper in an argument does not count.
  for (const NodePtr& n : nodes)
    if (dynamic_cast<const RefNode*>(n.get())) return true;
  return false;
}

void eval_args(const NodeList& nodes, Env* env, Args& args, RefCall* refs) {
  for (const NodePtr& n : nodes) {
    args.push_back(n->eval(env));
    if (!refs) continue;
    if (auto* ref = dynamic_cast<RefNode*>(n.get())) {
      // Taking moves the target out, so each evaluation's target is registered only once.
      RefTarget t = ref->take_target();
      if (t.valid()) refs->add(args.size() - 1, std::move(t));
    }
  }
}

// Inlined: a key evaluated over a million records calls it for each.
[[gnu::always_inline]] inline Value CallNode::invoke(Args& args) {
  if (!fn_) {
    fn_ = find_function(name_);
    if (!fn_) undefined_function(name_, args);
    // When the routine is stored as a plain function pointer, later calls use it directly instead
    // of the wrapper.
    if (auto* target = fn_->target<Value (*)(Args&)>()) plain_ = *target;
  }
  check_stack();
  // The frame lasts exactly as long as the routine's call.
  PrivateFrame frame{name_};
  return plain_ ? plain_(args) : (*fn_)(args);
}

Value CallNode::run(Env* env) {
  // The scratch vector is reused by every call of this node; a re-entrant
  // call of the same node (recursion through a block) uses its own vector.
  Args local;
  // busy_ marks scratch_ as in use; a nested run of this same node sees it set and evaluates into
  // `local`.
  const bool owner = !busy_;
  Args& args = owner ? scratch_ : local;
  struct Release {
    CallNode* self;
    bool owner;
    ~Release() {
      if (owner) {
        // Clearing drops the argument values after the call while keeping the vector's capacity
        // for the next one.
        self->scratch_.clear();
        self->busy_ = false;
      }
    }
  } release{this, owner};
  busy_ = true;
  args.clear();
  if (has_refs_) {
    // RefCall is built over `args` and records the reference arguments as eval_args fills it.
    RefCall refs(args);
    eval_args(args_, env, args, &refs);
    return invoke(args);
  }
  for (auto& a : args_) args.push_back(a->eval(env));
  return invoke(args);
}


Value IifNode::run(Env* env) {
  // The condition must be logical (code 1066), and only the chosen branch is evaluated.
  return require_logical(c_->eval(env), "IIF", 1066) ? a_->eval(env) : b_->eval(env);
}

// ---- operators -----------------------------------------------------------------

Value LogicNode::run(Env* env) {
  const char* op = and_ ? ".AND." : ".OR.";
  const int code = and_ ? 1078 : 1079;
  bool l = require_logical(l_->eval(env), op, code);
  // .AND. with false or .OR. with true yields the left value without evaluating the right;
  // otherwise the right operand must also be logical.
  if (and_ ? !l : l) return Value::logical(l);
  return Value::logical(require_logical(r_->eval(env), op, code));
}

Value NotNode::run(Env* env) { return Value::logical(!require_logical(x_->eval(env), ".NOT.", 1077)); }

Value ListNode::run(Env* env) {
  Value result;
  for (auto& n : items_) result = n->eval(env);
  return result;
}

Value IndexNode::run(Env* env) {
  Value base = base_->eval(env);
  Value index = index_->eval(env);
  const size_t i = element_index(base, index, false);  // checks before touching the array
  return base.a()->items[i];
}

void IndexNode::prepare(Env* env, Target& t) {
  // Base and index are evaluated once, before the right-hand side runs.
  t.base = base_->eval(env);
  t.index = index_->eval(env);
}

Value IndexNode::load(Env*, Target& t) {
  const size_t i = element_index(t.base, t.index, false);
  return t.base.a()->items[i];
}

void IndexNode::store(Env*, Target& t, Value v) {
  // The element is found again after the right-hand side ran: it may have
  // resized the array.
  const size_t i = element_index(t.base, t.index, true);
  t.base.a()->items[i] = std::move(v);
}

Value SendNode::send(const Value& recv, const std::string& message, Args& args) {
  // A non-object, a null object or a message the object does not handle all raise unknown_message.
  if (!recv.is_object() || !recv.o()) unknown_message(message, {recv});
  Value result;
  if (!recv.o()->send(message, args, result)) unknown_message(message, {recv});
  return result;
}

Value SendNode::run(Env* env) {
  Value recv = recv_->eval(env);
  Args args;
  args.reserve(args_.size());
  std::optional<RefCall> refs;
  if (has_refs_) refs.emplace(args);
  eval_args(args_, env, args, refs ? &*refs : nullptr);
  return send(recv, name_, args);
}

void SendNode::prepare(Env* env, Target& t) { t.base = recv_->eval(env); }

Value SendNode::load(Env*, Target& t) {
  Args none;
  // Reading a member is the message sent with no arguments.
  return send(t.base, name_, none);
}

void SendNode::store(Env*, Target& t, Value v) {
  Args args{std::move(v)};
  // Assigning sends the name prefixed with "_", with the new value as its only argument.
  send(t.base, "_" + name_, args);
}

// Order: the target is prepared, then read (compound forms only), then the right-hand side runs,
// then the value is stored; for a[i] += f(), a and i are evaluated before f().
Value AssignNode::run(Env* env) {
  Target t;
  target_->prepare(env, t);
  Value v;
  if (compound_) {
    Value current = target_->load(env, t);
    v = apply_binary(op_, current, value_->eval(env));
  } else {
    v = value_->eval(env);
  }
  target_->store(env, t, v);
  // The assignment yields the value it stored.
  return v;
}

Value IncDecNode::run(Env* env) {
  Target t;
  target_->prepare(env, t);
  Value old = target_->load(env, t);
  Value updated = step(old, delta_);
  target_->store(env, t, updated);
  // With n = 5, n++ yields 5 and ++n yields the stepped value; both store the stepped value.
  return prefix_ ? updated : old;
}

// ---- macros and declarations ---------------------------------------------------

ProgramPtr MacroNode::compile_now(Env* env) {
  check_stack();
  // &name: the variable must exist and hold a string.
  if (!var_.empty()) {
    const Value* v = find_var(var_);
    if (!v) undefined_variable(var_);
    if (!v->is_str()) type_mismatch("&", 1065, {*v});
    std::string text = v->s();  // copy: compiling may run nothing, but keep it simple and safe
    return compile(text);
  }
  // &(expr): the expression must yield a string.
  Value text = expr_->eval(env);
  if (!text.is_str()) type_mismatch("&", 1065, {text});
  return compile(text.s());
}

Value MacroNode::run(Env* env) {
  // The text is compiled again on every evaluation.
  ProgramPtr p = compile_now(env);
  return run_program(*p);
}

void MacroNode::prepare(Env* env, Target& t) {
  t.macro = compile_now(env);
  if (!t.macro->root->assignable()) syntax_error(t.macro->text, "asignación no válida");
  t.inner = std::make_unique<Target>();
  // The inner target is prepared with no Env, so the macro text cannot reach the current block's
  // parameters.
  t.macro->root->prepare(nullptr, *t.inner);
}

// Reads and writes go through the Target prepared in prepare.
Value MacroNode::load(Env*, Target& t) { return t.macro->root->load(nullptr, *t.inner); }

void MacroNode::store(Env*, Target& t, Value v) { t.macro->root->store(nullptr, *t.inner, std::move(v)); }

Value DeclareNode::run(Env* env) {
  for (auto& item : items_) {
    Value v;
    bool given = false;
    if (item.dim) {
      Value n = item.dim->eval(env);
      if (!n.is_num()) type_mismatch("[]", 1068, {n});
      // The dimension is truncated and must lie from 0 to 1e6: 3.7 makes a 3-element array of
      // default Values. An init, when also given, replaces the array.
      double d = std::trunc(n.n());
      if (!(d >= 0 && d <= 1e6)) bound_error(false, {n});
      v = Value::array(std::vector<Value>(static_cast<size_t>(d)));
      given = true;
    }
    if (item.init) {
      v = item.init->eval(env);
      given = true;
    }
    if (public_) {
      // A PUBLIC without a dimension or value uses the one-argument form; PRIVATE always passes
      // `v`, a default Value when nothing was given.
      if (given)
        declare_public(item.name, std::move(v), true);
      else
        declare_public(item.name);
    } else {
      declare_private(item.name, std::move(v));
    }
  }
  // A declaration yields a default Value.
  return Value();
}

}  // namespace xb::compiler
