// Memory variables: one process-wide table of PUBLIC variables and a stack of
// PRIVATE variables with dynamic scope.
//
// A routine that declares privates (C++ routines through a PrivateFrame, the
// evaluator and the script runner through the frame pushed for each call)
// makes them visible to everything it calls until it returns; a private hides
// a public or an outer private of the same name. Assigning a name that
// exists nowhere creates a private of the running routine (the top frame).
// PUBLIC of a name that already exists changes nothing; a new PUBLIC starts
// as .F., as in xBase.
//
// Names are matched without regard to case (stored upper case). Not thread
// safe: everything runs on the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace xb {

// Upper-cases an ASCII identifier (variable, routine, field and alias names).
std::string upper_name(std::string_view name);

// Returns the variable, private first, or nullptr when no such name exists.
Value* find_var(std::string_view name);
bool var_exists(std::string_view name);

// A counter that changes whenever a variable binding is created or removed
// (a new public or private, a private going out of scope, a release). While
// it stays the same, a name resolves to the same variable at the same
// address: the evaluator caches its lookups against it.
uint64_t memvar_generation();

// Reads a variable; NIL when it does not exist.
Value get_var(std::string_view name);
// The text a variable holds; empty when it is missing or holds no text.
std::string var_text(std::string_view name);
// The number or flag a variable holds, the way the screens and their
// scripts test them: a variable of another type counts as 0 or false, so a
// script that left it empty does not stop the screen.
inline double var_number(std::string_view name) {
  const Value v = get_var(name);
  return v.is_num() ? v.n() : 0;
}
inline bool var_flag(std::string_view name) {
  const Value v = get_var(name);
  return v.is_logical() && v.l();
}

// Assigns an existing variable, or creates a private of the running routine.
void set_var(std::string_view name, Value v);

// PUBLIC name: creates it (as .F.) unless a public of that name exists.
void declare_public(std::string_view name);
// PUBLIC name := value: creates it with the value when new; an existing
// public keeps its value unless `assign_existing` is set.
void declare_public(std::string_view name, Value init, bool assign_existing = false);
bool public_exists(std::string_view name);

// PRIVATE name [:= value] in the running routine's frame. Declaring a name
// twice in one frame keeps one variable and assigns it.
void declare_private(std::string_view name, Value init = Value());

// PRIVATE name [:= value] in the frame `level` calls below the running one
// (0 is the running routine, 1 its caller): for a routine called by name
// that creates variables for its caller (RESTORE FROM). A level beyond the
// stack means the outermost frame.
void declare_private_at(int level, std::string_view name, Value init = Value());

// RELEASE ALL for the frame `level` calls below the running one: every
// private that frame declared is removed.
void release_frame_privates(int level);

// RELEASE: a private of the running frame is removed; a public is set to NIL.
void release_var(std::string_view name);
void release_all_publics();  // tests and program end only

// Names of the visible variables (privates and publics) matching `pred`,
// each once, the visible one; used by SAVE TO.
std::vector<std::string> visible_var_names();

// One entry of the call stack: routine name and current line.
struct CallInfo {
  std::string name;
  int line = 0;
};

// RAII frame for a routine: pushes a call-stack entry and a private scope;
// on destruction releases every private declared in it.
class PrivateFrame {
 public:
  explicit PrivateFrame(std::string_view routine_name);
  ~PrivateFrame();
  PrivateFrame(const PrivateFrame&) = delete;
  PrivateFrame& operator=(const PrivateFrame&) = delete;
  // Sets the line shown by PROCLINE for this routine.
  void set_line(int line);
  // Declares a private in this frame (same as declare_private while this
  // frame is the running one).
  void declare(std::string_view name, Value init = Value());
 private:
  size_t depth_;
};

// PROCNAME(level)/PROCLINE(level): level 0 is the running routine.
std::string proc_name(int level = 0);
int proc_line(int level = 0);
int call_depth();
void set_current_line(int line);

}  // namespace xb
