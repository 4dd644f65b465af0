// A closure whose body is C++ code: lets C++ install a handler where the
// runtime expects a code block (SET KEY handlers, callbacks of scripts).
#pragma once

#include <functional>
#include <memory>

#include "xbase/value.h"

namespace xb {

class NativeBlock : public Block {
 public:
  explicit NativeBlock(std::function<Value(Args&)> fn) : fn_(std::move(fn)) {}
  Value call(Args& args) override { return fn_(args); }

 private:
  std::function<Value(Args&)> fn_;
};

inline Value native_block(std::function<Value(Args&)> fn) {
  return Value::block(std::make_shared<NativeBlock>(std::move(fn)));
}

}  // namespace xb
