/*
 * Keeps a stack of running RefCall objects, each linked to the one below it, with top() as the
 * innermost. The free functions find a call by the address of its Args object, searching from the
 * innermost, so the newest registration of an Args wins. RefCall objects must end in reverse order
 * of construction, which holding them as locals ensures.
 */
#include "xbase/references.h"

namespace xb {

namespace {

RefCall*& top() {
  static RefCall* t = nullptr;
  return t;
}

const RefCall* call_of(const Args& args) {
  for (const RefCall* c = top(); c; c = c->below())
    if (c->args() == &args) return c;
  return nullptr;
}

const RefTarget* target_of(const Args& args, size_t i) {
  const RefCall* c = call_of(args);
  return c ? c->find(i) : nullptr;
}

}  // namespace

RefCall::RefCall(const Args& args) : args_(&args), below_(top()) { top() = this; }

RefCall::~RefCall() { top() = below_; }

void RefCall::add(size_t index, RefTarget target) { refs_.emplace_back(index, std::move(target)); }

// Example: with offset 1, the outer reference at index 2 becomes index 1 here, and index 0 is
// skipped.
void RefCall::inherit(const Args& outer, size_t offset) {
  for (const RefCall* c = top(); c; c = c->below_) {
    if (c->args_ != &outer) continue;
    for (const auto& [i, t] : c->refs_)
      if (i >= offset) add(i - offset, t);
    return;
  }
}

const RefTarget* RefCall::find(size_t index) const {
  for (const auto& [i, t] : refs_)
    if (i == index) return &t;
  return nullptr;
}

bool is_ref_call(const Args& args) { return top() && call_of(args); }

bool is_ref_arg(const Args& args, size_t i) { return target_of(args, i) != nullptr; }

std::string ref_arg_name(const Args& args, size_t i) {
  const RefTarget* t = target_of(args, i);
  return t ? t->name : std::string();
}

void set_ref_arg(Args& args, size_t i, Value v) {
  if (const RefTarget* t = target_of(args, i)) {
    Value* var = t->slot ? t->slot : memvar_of(*t);
    if (var) *var = v;
  }
  if (args.size() <= i) args.resize(i + 1);
  args[i] = std::move(v);
}

}  // namespace xb
