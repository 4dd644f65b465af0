#include "common/helper_routines.h"

#include "common/account_lookups.h"
#include "common/core_tables.h"
#include "common/date_text.h"
#include "common/record_sets.h"
#include "common/routine_args.h"
#include "common/running_totals.h"
#include "common/script_helpers.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Args;
using xb::Value;
using xb::arg;

}  // namespace

void register_helper_routines() {
  xb::register_functions({
      {"ZQNIVEL", [](Args& a) { return Value::integer(ZQNIVEL(text_arg(a, 0))); }},
      {"ZQNIVANT", [](Args& a) { return Value::str(ZQNIVANT(text_arg(a, 0))); }},
      {"BUSNOM", [](Args& a) { return Value::str(BUSNOM(text_arg(a, 0), text_arg(a, 1))); }},
      {"BUSNOMDI", [](Args& a) { return Value::str(BUSNOMDI(text_arg(a, 0))); }},
      {"BUSNOMNIT", [](Args& a) { return Value::str(BUSNOMNIT(text_arg(a, 0))); }},
      {"BUSNOMIN", [](Args& a) { return Value::str(BUSNOMIN(text_arg(a, 0))); }},
      {"BUSNOMKEY", [](Args& a) { return Value::str(BUSNOMKEY(text_arg(a, 0))); }},
      {"CODCXC", [](Args&) { return Value::str(CODCXC()); }},
      {"RET_DOS", [](Args& a) { return Value::logical(RET_DOS(arg(a, 0))); }},
      {"HAYMOV", [](Args& a) { return Value::logical(HAYMOV(text_arg(a, 0))); }},
      {"PENDMOV", [](Args& a) { return Value::str(PENDMOV(text_arg(a, 0))); }},
      {"DUPLICA", [](Args&) { return Value::logical(DUPLICA()); }},
      {"CHEKDAA", [](Args& a) { return Value::logical(CHEKDAA(text_arg(a, 0))); }},
      {"ZQPRECIO", [](Args& a) { return Value::num(ZQPRECIO(text_arg(a, 0)), -1, 2); }},
      {"EL_PVP", [](Args&) { return Value::num(EL_PVP(), -1, 2); }},
      {"ZQABRE", [](Args&) { return Value::logical(ZQABRE()); }},
      {"ZQRENTX", [](Args& a) { return Value::logical(ZQRENTX(log_arg(a, 1, true))); }},
      {"ZQDIR61", [](Args& a) { return Value::logical(ZQDIR61(log_arg(a, 1, true))); }},
      {"ZQDIR41", [](Args&) { ZQDIR41(); return Value(); }},
      {"ZQBOX", [](Args&) { ZQBOX(); return Value(); }},
      {"PANTALLINI", [](Args&) { PANTALLINI(); return Value(); }},
      {"FT_MADD",
       [](Args& a) {
         const int32_t day = arg(a, 0).is_date() ? arg(a, 0).d() : xb::today();
         return Value::date(FT_MADD(day, int_arg(a, 1, 0), log_arg(a, 2, false)));
       }},
      {"DIASTR", [](Args& a) { return Value::str(DIASTR(arg(a, 0))); }},
      {"MESSTR", [](Args& a) { return Value::str(MESSTR(arg(a, 0))); }},
      {"QUISTR", [](Args& a) { return Value::str(QUISTR(text_arg(a, 0), text_arg(a, 1))); }},
      {"EVALUA", [](Args& a) { return EVALUA(text_arg(a, 0)); }},
      {"CICLO", [](Args& a) { CICLO(text_arg(a, 0), text_arg(a, 1)); return Value(); }},
      {"CHEKPAS", [](Args& a) { return Value::logical(CHEKPAS(text_arg(a, 0))); }},
      {"READCUR", [](Args&) { READCUR(); return Value(); }},
      {"GENREC",
       [](Args& a) {
         return Value::logical(GENREC({text_arg(a, 0), text_arg(a, 1), arg(a, 2), text_arg(a, 3), arg(a, 4), arg(a, 5),
                                       arg(a, 6), arg(a, 7)}));
       }},
      {"ZQTSU", [](Args&) { ZQTSU(); return Value(); }},
      {"ZQTRS", [](Args&) { ZQTRS(); return Value(); }},
      {"ZQMODELI", [](Args&) { return Value::integer(ZQMODELI()); }},
  });
}

}  // namespace common
