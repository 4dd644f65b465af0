#include "xbase/core_functions.h"

#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/references.h"

namespace xb {

namespace {

[[noreturn]] void argument_error(const char* routine, const Args& args) {
  throw_error(EG_ARG, "Argumento inválido", routine, args, "BASE", 1099);
}

// The routine's own frame is level 0; PROCNAME(n) counts from its caller.
int level_arg(const Args& args) {
  const Value& v = arg(args, 0);
  if (!v.is_num()) return 1;
  double n = v.n();
  if (!(n >= 0 && n < 1e6)) return -1;
  return static_cast<int>(n) + 1;
}

Value EVAL(Args& args) {
  const Value& b = arg(args, 0);
  if (!b.is_block() || !b.b()) argument_error("EVAL", args);
  BlockPtr block = b.b();  // keeps the block alive while it runs
  Args params(args.begin() + 1, args.end());
  if (!is_ref_call(args)) return block->call(params);
  RefCall refs(params);  // EVAL(b, @x): the block's parameter is x
  refs.inherit(args, 1);
  return block->call(params);
}

Value TYPE(Args& args) {
  const Value& t = arg(args, 0);
  if (!t.is_str()) argument_error("TYPE", args);
  return Value::str(type_of(t.s()));
}

Value VALTYPE(Args& args) { return Value::str(std::string(1, arg(args, 0).type_letter())); }

Value EMPTY(Args& args) { return Value::logical(arg(args, 0).empty()); }

// IIF called by name: the arguments are already evaluated. (In expression
// text IIF is compiled inline and evaluates only the chosen branch.)
Value IIF(Args& args) {
  const Value& c = arg(args, 0);
  if (!c.is_logical()) argument_error("IIF", args);
  return c.l() ? arg(args, 1) : arg(args, 2);
}

Value PROCNAME(Args& args) { return Value::str(proc_name(level_arg(args))); }

Value PROCLINE(Args& args) { return Value::num(proc_line(level_arg(args))); }

Value BREAK(Args& args) { throw BreakSignal{arg(args, 0)}; }

Value LEN(Args& args) {
  const Value& v = arg(args, 0);
  if (v.is_str()) return Value::num(static_cast<double>(v.s().size()));
  if (v.is_array()) return Value::num(static_cast<double>(v.a()->items.size()));
  argument_error("LEN", args);
}

// Each argument is a name or an array of names.
template <typename F>
void for_each_name(const char* routine, Args& args, F&& f) {
  for (const Value& v : args) {
    if (v.is_str()) {
      f(v.s());
    } else if (v.is_array()) {
      for (const Value& item : v.a()->items) {
        if (!item.is_str()) argument_error(routine, args);
        f(item.s());
      }
    } else {
      argument_error(routine, args);
    }
  }
}

bool valid_name(const std::string& n) {
  if (n.empty() || !((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z') || n[0] == '_')) return false;
  for (char c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

Value MVPUBLIC(Args& args) {
  for_each_name("__MVPUBLIC", args, [&](const std::string& n) {
    if (!valid_name(n)) argument_error("__MVPUBLIC", args);
    declare_public(n);
  });
  return Value();
}

// The private belongs to the routine that called __MVPRIVATE, not to
// __MVPRIVATE's own frame (which ends when it returns).
Value MVPRIVATE(Args& args) {
  for_each_name("__MVPRIVATE", args, [&](const std::string& n) {
    if (!valid_name(n)) argument_error("__MVPRIVATE", args);
    declare_private_at(1, n);
  });
  return Value();
}

}  // namespace

void register_core_functions() {
  register_functions({
      {"EVAL", EVAL},
      {"TYPE", TYPE},
      {"VALTYPE", VALTYPE},
      {"EMPTY", EMPTY},
      {"IIF", IIF},
      {"IF", IIF},
      {"PROCNAME", PROCNAME},
      {"PROCLINE", PROCLINE},
      {"BREAK", BREAK},
      {"LEN", LEN},
      {"__MVPUBLIC", MVPUBLIC},
      {"__MVPRIVATE", MVPRIVATE},
  });
}

}  // namespace xb
