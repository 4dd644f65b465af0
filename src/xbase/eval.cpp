#include "xbase/eval.h"

#include <algorithm>
#include <new>

#include "xbase/compiler/compile.h"
#include "xbase/compiler/faults.h"
#include "xbase/compiler/nodes.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/restricted_eval.h"

namespace xb {

namespace {

using compiler::ProgramPtr;

// Compiles, handing a syntax error (or the stack guard) to the handler.
// Returns null when the handler chose Default; `cargo` gets the default.
ProgramPtr compile_raising(std::string_view text, Value& cargo) {
  for (;;) {
    ErrorPtr err;
    try {
      compiler::check_stack();
      return compiler::compile(text);
    } catch (const XbError& x) {
      err = x.error() ? x.error() : std::make_shared<Error>();
    } catch (const std::bad_alloc&) {
      err = std::make_shared<Error>();
      err->gen_code = EG_MEM;
      err->description = "Memoria insuficiente";
      err->can_default = true;
    }
    if (raise(*err) == ErrorAction::Default) {
      cargo = err->cargo;
      return nullptr;
    }
  }
}

// The block's text is the program's own text unless "&" substitution (or a
// failed compile) made them differ; only then does the block keep a copy.
class TextBlock : public Block {
 public:
  TextBlock(ProgramPtr program, std::string_view text) : program_(std::move(program)) {
    if (!program_ || program_->text != text) text_.assign(text);
  }
  Value call(Args&) override {
    if (!program_) return Value();
    try {
      compiler::check_stack();
    } catch (const XbError& x) {
      raise(*x.error());  // catastrophic: ends in QuitRequest
      return Value();
    }
    return compiler::run_program(*program_);
  }
  std::string text() const override { return program_ && text_.empty() ? std::string(program_->text) : text_; }

 private:
  ProgramPtr program_;
  std::string text_;
};

struct ProbeAbort {};

class HandlerSwap {
 public:
  explicit HandlerSwap(ErrorHandler h) : old_(set_error_handler(std::move(h))) {}
  ~HandlerSwap() { set_error_handler(std::move(old_)); }
  HandlerSwap(const HandlerSwap&) = delete;
  HandlerSwap& operator=(const HandlerSwap&) = delete;
 private:
  ErrorHandler old_;
};

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

Value eval(std::string_view text) {
  Value cargo;
  ProgramPtr p = compile_raising(text, cargo);
  if (!p) return cargo;
  return compiler::run_program(*p);
}

BlockPtr compile_block(std::string_view text) {
  Value cargo;
  ProgramPtr p = compile_raising(text, cargo);
  return std::make_shared<TextBlock>(std::move(p), text);
}

std::string type_of(std::string_view text) {
  if (blank(text)) return "U";
  ProgramPtr p;
  try {
    p = compiler::compile(text);
  } catch (const XbError&) {
    return "UE";
  } catch (const std::bad_alloc&) {
    return "U";
  }
  if (p->is_statement) return "UE";  // a declaration has no type
  for (std::string_view name : p->calls)
    if (!function_exists(name)) return "U";
  for (std::string_view name : p->calls)
    if (!is_side_effect_free(name)) return "UI";
  // Any error while probing means "undefined": it never reaches the handler.
  HandlerSwap swap([](Error&) -> ErrorAction { throw ProbeAbort{}; });
  try {
    Value v = compiler::run_program(*p);
    return std::string(1, v.type_letter());
  } catch (const ProbeAbort&) {
    return "U";
  } catch (const BreakSignal&) {
    return "U";
  }
}

bool may_call(std::string_view text, std::string_view name) {
  if (text.find('&') != std::string_view::npos) return true;
  ProgramPtr p;
  try {
    p = compiler::compile(text);
  } catch (const XbError&) {
    return true;
  } catch (const std::bad_alloc&) {
    return true;
  }
  if (p->has_runtime_macro || p->has_block || p->has_send) return true;
  // TYPE compiles its argument and may run the standard functions in it.
  for (std::string_view c : p->calls)
    if (c == name || c == "TYPE" || !is_side_effect_free(c)) return true;
  return false;
}

void clear_eval_cache() { compiler::clear_compile_cache(); }
size_t eval_cache_size() { return compiler::compile_cache_size(); }

}  // namespace xb
