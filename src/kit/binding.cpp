/*
 * Builds Bindings that read and write variables, values or arbitrary functions, and turns code
 * blocks into Check and Action callbacks.
 */
#include "kit/binding.h"

#include "xbase/memvars.h"

namespace kit {

Binding bind_var(const std::string& name) {
  Binding b;
  // The name is uppercased once, and each lambda holds its own copy of it.
  b.name = xb::upper_name(name);
  b.get = [n = b.name] { return xb::get_var(n); };
  b.set = [n = b.name](const xb::Value& v) { xb::set_var(n, v); };
  return b;
}

Binding bind_value(xb::Value& value) {
  Binding b;
  // The lambdas capture by reference, so the value must outlive the binding.
  b.get = [&value] { return value; };
  b.set = [&value](const xb::Value& v) { value = v; };
  return b;
}

Binding bind(std::function<xb::Value()> get, std::function<void(const xb::Value&)> set) {
  Binding b;
  b.get = std::move(get);
  b.set = std::move(set);
  return b;
}

Check check_of(xb::BlockPtr block) {
  // A null block gives an empty function.
  if (!block) return {};
  return [block] {
    xb::Args args;
    xb::Value r = block->call(args);
    // A NIL result also passes.
    return r.is_nil() || r.l();
  };
}

Action action_of(xb::BlockPtr block) {
  if (!block) return {};
  return [block] {
    xb::Args args;
    block->call(args);
  };
}

}  // namespace kit
