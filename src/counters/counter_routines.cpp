#include "counters/counter_routines.h"

#include "common/routine_args.h"
#include "counters/doc_counters.h"
#include "xbase/functions.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;

}  // namespace

void register_counter_routines() {
  xb::register_functions({
      {"SIG_DOC", [](Args& a) { return Value::str(SIG_DOC(text_arg(a, 0), int_arg(a, 1, 1))); }},
      {"INICIDOC", [](Args& a) { return Value::str(INICIDOC(int_arg(a, 0, 0), log_arg(a, 1, false))); }},
      {"ACTUALDOC", [](Args& a) { return Value::logical(ACTUALDOC(int_arg(a, 0, 0), log_arg(a, 1, false))); }},
      {"ALERTDOC", [](Args&) { return Value::logical(ALERTDOC()); }},
  });
}

}  // namespace common
