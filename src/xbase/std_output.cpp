/*
 * Registers the output routines as lambdas that turn their arguments into text, with printed_text
 * or with transform_value when a picture is given, and pass it to the stream calls. All of them
 * return NIL except PROW, PCOL and ISPRINTER, which report stream state.
 */
#include "xbase/std_output.h"

#include "xbase/functions.h"
#include "xbase/output_streams.h"
#include "xbase/transform.h"

namespace xb {

namespace {

// The arguments as "?" prints them: each shown as printed, one blank apart.
std::string joined(const Args& a) {
  std::string out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i) out += ' ';
    out += printed_text(a[i]);
  }
  return out;
}

// An absent or non-numeric coordinate counts as 0, and the cast drops any fraction toward zero.
int int_arg(const Args& a, size_t i) {
  const Value& v = arg(a, i);
  return v.is_num() ? static_cast<int>(v.n()) : 0;
}

}  // namespace

void register_output_functions() {
  register_functions({
      {"QOUT", [](Args& a) { qout(joined(a)); return Value(); }},
      {"QQOUT", [](Args& a) { qqout(joined(a)); return Value(); }},
      {"DEVPOS", [](Args& a) { devpos(int_arg(a, 0), int_arg(a, 1)); return Value(); }},
      {"DEVOUT", [](Args& a) { devout(printed_text(arg(a, 0))); return Value(); }},
      {"DEVOUTPICT",
       [](Args& a) {
         const Value& pic = arg(a, 1);
         // A picture that is not a text is ignored, and the value prints as DEVOUT would print it.
         devout(pic.is_str() ? transform_value(arg(a, 0), pic.s()) : printed_text(arg(a, 0)));
         return Value();
       }},
      {"__EJECT", [](Args&) { eject(); return Value(); }},
      {"EJECT", [](Args&) { eject(); return Value(); }},
      {"PROW", [](Args&) { return Value::integer(prow()); }},
      {"PCOL", [](Args&) { return Value::integer(pcol()); }},
      {"SETPRC", [](Args& a) { setprc(int_arg(a, 0), int_arg(a, 1)); return Value(); }},
      {"ISPRINTER",
       [](Args& a) { return Value::logical(isprinter(arg(a, 0).is_str() ? arg(a, 0).s() : std::string())); }},
  });
}

}  // namespace xb
