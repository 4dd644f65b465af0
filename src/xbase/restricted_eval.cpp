#include "xbase/restricted_eval.h"

#include <string>
#include <unordered_set>

#include "xbase/compiler/compile.h"
#include "xbase/error.h"

namespace xb {

bool is_side_effect_free(std::string_view name) {
  // Each of these only computes its value from its arguments, the current
  // record or the clock: none writes, moves, opens, shows or runs anything.
  static const std::unordered_set<std::string_view> kFree = {
      // text
      "ALLTRIM", "ASC", "AT", "CHR", "DESCEND", "HARDCR", "ISALPHA", "ISDIGIT", "ISLOWER", "ISUPPER", "LEFT",
      "LEN", "LIKE", "LOWER", "LTRIM", "MEMOLINE", "MEMOTRAN", "MLCOUNT", "PAD", "PADC", "PADL", "PADR", "RAT",
      "REPLICATE", "RIGHT", "RTRIM", "SPACE", "STRTRAN", "STUFF", "SUBSTR", "TRIM", "UPPER",
      // number
      "ABS", "CEILING", "EXP", "FLOOR", "INT", "LOG", "MAX", "MIN", "MOD", "ROUND", "SQRT",
      // date and time
      "CDOW", "CMONTH", "CTOD", "DATE", "DAY", "DOW", "DTOC", "DTOS", "MONTH", "SECONDS", "STOD", "TIME", "YEAR",
      // conversion and type
      "EMPTY", "STR", "STRZERO", "TRANSFORM", "TYPE", "VAL", "VALTYPE",
      // arrays built, not changed
      "ACLONE", "ARRAY", "ATAIL",
      // the current record and work area, read
      "ALIAS", "BOF", "DELETED", "EOF", "FCOUNT", "FIELDNAME", "FOUND", "LASTREC", "RECCOUNT", "RECNO", "SELECT",
      // the running routine
      "PCOUNT", "PROCLINE", "PROCNAME",
  };
  return kFree.count(name) != 0;
}

std::string restricted_violation(std::string_view text) {
  // Substitution happens before parsing, inside literals too: any "&" could
  // splice in a call the parsed text would not show.
  if (text.find('&') != std::string_view::npos) return "una macro (&)";
  compiler::ProgramPtr p;
  try {
    p = compiler::compile(text);
  } catch (const XbError&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (p->is_statement) return "una declaración";
  for (std::string_view c : p->calls)
    if (!is_side_effect_free(c)) return std::string(c);
  if (p->has_assign) return "una asignación";
  if (p->has_block) return "un bloque de código";
  if (p->has_send) return "un mensaje a un objeto";
  if (p->has_runtime_macro) return "una macro (&)";
  return {};
}

}  // namespace xb
