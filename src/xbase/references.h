// Arguments passed by reference: "@name" in a call.
//
// A routine still receives plain values in its Args; a call that passes
// references registers, for as long as the routine runs, which arguments
// name a variable of the caller. The routine assigns such an argument with
// set_ref_arg, which writes the caller's variable at once (code the routine
// runs next, by name or from a script, already sees the new value) and the
// argument too. Without "@" the same call changes only the argument, which
// a C++ caller of call_function reads back from its Args.
//
// The variable is fixed when the argument is evaluated: the private visible
// then (known by the frame that declared it), else the public, or a code
// block's parameter. A private of the same name that the routine declares
// afterwards does not capture the reference.
//
// Not thread safe: everything runs on the GUI thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/value.h"

namespace xb {

// Where a reference points.
struct RefTarget {
  std::string name;       // a memory variable (upper case); empty for a slot
  size_t frame = 0;       // the frame whose private it is
  bool is_public = false;
  Value* slot = nullptr;  // a block parameter
  std::shared_ptr<void> slot_owner;  // keeps the slot's storage alive
  bool valid() const { return slot || !name.empty(); }
};

// Finds the memory variable `name` visible now: false when none exists.
bool locate_memvar(std::string_view name, RefTarget& out);
// The variable a memory-variable target names, or nullptr once it is gone.
Value* memvar_of(const RefTarget& t);

// The references of one running call. Registered on construction, for the
// Args object given, until destroyed; calls nest.
class RefCall {
 public:
  explicit RefCall(const Args& args);
  ~RefCall();
  RefCall(const RefCall&) = delete;
  RefCall& operator=(const RefCall&) = delete;
  void add(size_t index, RefTarget target);
  // Registers for `index` - `offset` here the references of `outer` from
  // `offset` on (EVAL handing its arguments on to a block).
  void inherit(const Args& outer, size_t offset);
  const RefTarget* find(size_t index) const;
  const Args* args() const { return args_; }
  const RefCall* below() const { return below_; }

 private:
  const Args* args_;
  std::vector<std::pair<size_t, RefTarget>> refs_;
  RefCall* below_;
};

// True when the call these arguments belong to passed any by reference.
bool is_ref_call(const Args& args);

// True when argument `i` of the running call was passed with "@".
bool is_ref_arg(const Args& args, size_t i);

// The name of the memory variable argument `i` refers to; empty when it is
// no reference or refers to a block parameter.
std::string ref_arg_name(const Args& args, size_t i);

// Assigns argument `i`: the caller's variable too when it was passed by
// reference. Grows the arguments when the caller passed fewer.
void set_ref_arg(Args& args, size_t i, Value v);

}  // namespace xb
