// Binding: where a control's value lives. A get (or a check box, radio group,
// combo or list box) reads its binding when the dialog shows it or refreshes,
// and writes it back when the user leaves the control with a valid value.
// Also the adapters that let a code block act as a valid/when clause or as
// an action.
#pragma once

#include <functional>
#include <string>

#include "xbase/value.h"

namespace kit {

struct Binding {
  std::function<xb::Value()> get;
  std::function<void(const xb::Value&)> set;
  std::string name;  // the variable's name when bound by name (READVAR)

  explicit operator bool() const { return static_cast<bool>(get); }
};

// A PUBLIC or PRIVATE variable by name, looked up at each read and write so
// the privates visible at that moment are the ones used.
Binding bind_var(const std::string& name);
// A value the caller owns and keeps alive while the dialog lives.
Binding bind_value(xb::Value& value);
Binding bind(std::function<xb::Value()> get, std::function<void(const xb::Value&)> set);

using Action = std::function<void()>;
using Check = std::function<bool()>;

// A block as a clause: .T. (or NIL) passes. As an action: its result is dropped.
Check check_of(xb::BlockPtr block);
Action action_of(xb::BlockPtr block);

}  // namespace kit
