// The compiled form of an expression: a tree of nodes, each evaluating itself.
//
// Every node is also the "point of failure" for the errors raised while it
// runs: Node::eval() catches an XbError (or a stray C++ exception) thrown by
// the node's own work or by a routine it calls, hands it to the error handler
// through xb::raise(), and acts on the answer: Retry runs the node again,
// Default yields the error's cargo (NIL unless the handler put a substitute
// value there), Quit lets QuitRequest unwind. Only QuitRequest and
// BreakSignal ever leave Node::eval().
//
// Block parameters live in an Env (one per running block with parameters),
// linked to the Env of the block that created the block, so that a block
// built inside another block still sees the outer parameters after the outer
// block returned. Top-level expressions run with no Env.
//
// Nodes keep per-node scratch state (argument vectors, resolved routine
// pointers); a tree is used by one thread only, and re-entrant evaluation of
// the same node falls back to fresh storage.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/error.h"
#include "xbase/value.h"

namespace xb::compiler {

// Env objects are only ever created by make_shared (a block call), so a
// block made while one runs can capture it with shared_from_this().
struct Env : std::enable_shared_from_this<Env> {
  std::vector<Value> vars;
  std::shared_ptr<Env> parent;
  // While the block runs: its arguments, when some were passed by
  // reference (an assignment to such a parameter reaches the caller's
  // variable at once).
  Args* ref_args = nullptr;
};

struct Program;

// The resolved parts of an assignment target, evaluated once before the
// right-hand side (the array and index of a[i], the object of o:x).
struct Target {
  Value base;
  Value index;
  std::shared_ptr<Program> macro;  // target named by a run-time macro
  std::unique_ptr<Target> inner;
};

class Node {
 public:
  virtual ~Node() = default;

  // Evaluates the node; errors are handled here (see above).
  Value eval(Env* env);

  // Assignment targets (variables, fields, elements, members, parameters).
  virtual bool assignable() const { return false; }
  virtual void prepare(Env*, Target&) {}
  virtual Value load(Env* env, Target&) { return run(env); }
  virtual void store(Env*, Target&, Value) {}

 protected:
  virtual Value run(Env* env) = 0;

 private:
  Value recover(Env* env, ErrorPtr err);
};

// The memory of the nodes of one compiled text: a few chunks instead of one
// allocation per node, so compiling and dropping a text stay cheap. It lives
// in the text's ProgramHome; a node's memory goes when its arena goes.
class NodeArena {
 public:
  NodeArena() = default;
  ~NodeArena();
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  void* allocate(size_t size, size_t align);

 private:
  struct Chunk {
    Chunk* previous;
  };
  Chunk* last_ = nullptr;  // further chunks, chained newest first
  // The first chunk is part of the arena: a short text needs no other.
  alignas(std::max_align_t) std::byte first_[1472];
  std::byte* free_ = first_;
  size_t left_ = sizeof first_;
};

// Ends a node's life; its memory belongs to the arena.
struct NodeDelete {
  void operator()(Node* n) const { n->~Node(); }
};

using NodePtr = std::unique_ptr<Node, NodeDelete>;

// Vectors whose storage is taken from an arena and given back with it.
template <class T>
struct ArenaAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  ArenaAllocator() = default;
  explicit ArenaAllocator(NodeArena* a) : arena(a) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}  // NOLINT: allocator rebinding
  T* allocate(size_t n) { return static_cast<T*>(arena->allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) {}
  template <class U>
  bool operator==(const ArenaAllocator<U>& other) const { return arena == other.arena; }
  NodeArena* arena = nullptr;
};

// The operands of a node (arguments, elements, a list's items).
using NodeList = std::vector<NodePtr, ArenaAllocator<NodePtr>>;

// A compiled text. `calls` lists the routines it calls by name, for TYPE.
struct Program {
  std::string_view text;  // kept in the arena
  NodePtr root;
  std::vector<std::string_view, ArenaAllocator<std::string_view>> calls;  // names kept by the call nodes
  bool has_runtime_macro = false;
  bool has_block = false;
  bool has_send = false;  // an object message, which may run any code
  bool has_assign = false;  // :=, a compound assignment, ++ or --
  bool is_statement = false;  // PUBLIC / PRIVATE, not an expression
};

// A compiled text together with the memory of its nodes: one allocation per
// text. A program is handed out as a pointer sharing its home's ownership,
// and a block value made while the program runs keeps the home too, since
// the block may outlive every other holder of the program.
struct ProgramHome : std::enable_shared_from_this<ProgramHome> {
  // Provided, not defaulted: a defaulted one would let a value-initializing
  // make_shared clear the whole arena before each compile.
  ProgramHome() {}  // NOLINT(modernize-use-equals-default)
  NodeArena arena;  // declared first: outlives the program's nodes
  Program program;
};

using ProgramPtr = std::shared_ptr<Program>;

}  // namespace xb::compiler
