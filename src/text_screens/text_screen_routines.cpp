#include "text_screens/text_screen_routines.h"

#include <string>
#include <vector>

#include "common/routine_args.h"
#include "text_screens/text_painters.h"
#include "text_screens/text_screens.h"
#include "xbase/functions.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;
using xb::arg;

}  // namespace

void register_text_screen_routines() {
  xb::register_functions({
      {"EDCCASE", [](Args& a) { EDCCASE(arg(a, 0)); return Value(); }},
      {"ZQDIS", [](Args&) { ZQDIS(); return Value(); }},
      {"ZQLST", [](Args&) { ZQLST(); return Value(); }},
      {"ZQINI46", [](Args&) { ZQINI46(); return Value(); }},
      {"ZQTRE", [](Args&) { ZQTRE(); return Value(); }},
      {"LLENAR", [](Args&) { LLENAR(); return Value(); }},
      {"ZQCAJA", [](Args&) { ZQCAJA(); return Value(); }},
      {"GRAFHOR1", [](Args& a) { GRAFHOR1(text_arg(a, 0), text_arg(a, 1)); return Value(); }},
      {"ZQCAJAPV", [](Args&) { ZQCAJAPV(); return Value(); }},
      {"ZQAXBOX",
       [](Args& a) {
         ZQAXBOX(int_arg(a, 0, 0), int_arg(a, 1, 0), int_arg(a, 2, 24), int_arg(a, 3, 79), text_arg(a, 4));
         return Value();
       }},
      {"ZQMOVER", [](Args&) { ZQMOVER(); return Value(); }},
      {"CUADROGAUG", [](Args&) { CUADROGAUG(); return Value(); }},
      {"METROINDEX", [](Args&) { return Value::logical(METROINDEX()); }},
      {"METROCONTAD", [](Args& a) { return Value::logical(METROCONTAD(arg(a, 0).n(), arg(a, 1).n())); }},
      {"DISPGAUGE", [](Args& a) { return Value::num(DISPGAUGE(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3))); }},
      {"MIALERT",
       [](Args& a) {
         std::vector<std::string> lines;
         if (arg(a, 0).is_array()) {
           for (const Value& l : arg(a, 0).a()->items) lines.push_back(l.s());
         } else {
           lines.push_back(text_arg(a, 0));
         }
         MIALERT(lines, int_arg(a, 2, 8), int_arg(a, 3, 10), arg(a, 5).is_str() ? arg(a, 5).s() : "bg/bg",
                 arg(a, 6).is_str() ? arg(a, 6).s() : "n/bg");
         return Value();
       }},
      {"GRAFV1",
       [](Args& a) {
         GRAFV1(arg(a, 0), log_arg(a, 1, false), text_arg(a, 2), text_arg(a, 3), text_arg(a, 4));
         return Value();
       }},
  });
}

}  // namespace common
