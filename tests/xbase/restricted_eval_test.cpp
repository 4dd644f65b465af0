// Restricted texts: what an index bag's key or FOR may hold, and what
// refuses it, named as the refusal names it. The check only reads the text:
// nothing in it runs.
#include "xbase/restricted_eval.h"

#include <gtest/gtest.h>

#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"

namespace {

TEST(RestrictedEval, KeysOfFieldsOperatorsAndPureFunctionsPassEverythingElseIsNamed) {
  xb::init_runtime();
  xb::declare_public("CVAR", xb::Value::str("FERASE('x')"));
  xb::declare_public("NCOUNT", xb::Value::integer(0));
  const struct {
    const char* text;
    const char* refused;  // "" : restricted
  } cases[] = {
      {"CODIGO", ""},
      {"APLICA+CODIGO", ""},
      {"NO_PARTE+SUBSTR(DTOS(FECHA_TRA),3,6)", ""},
      {"STR(RECNO(),5,0)", ""},
      {"IIF(ISLOWER(TIPO),'P'+UPPER(TIPO),TIPO)", ""},
      {"DESCEND(NOMBRE)+PADL(ALLTRIM(STR(SALDO,12,2)),14)", ""},
      {"!DELETED()", ""},
      {"TIPO=LOWER(TIPO) .AND. CANTIDAD <> SUPLIDO", ""},
      {"MAESTRO->CODIGO+CVAR", ""},  // reading another area or a variable changes nothing
      {"CODIGO+LEFT(STR(FERASE(\"victim.txt\")),0)", "FERASE"},
      {"UPPER(BUSNOMDI(CLIENTE))", "BUSNOMDI"},
      {"EVAL({|| 1})", "EVAL"},
      {"CODIGO+STR(NCOUNT := NCOUNT + 1)", "una asignación"},
      {"CODIGO+STR(NCOUNT++)", "una asignación"},
      {"CODIGO+STR(++NCOUNT)", "una asignación"},
      {"CODIGO+STR(NCOUNT += 1)", "una asignación"},
      {"&CVAR", "una macro (&)"},
      {"CODIGO+'&CVAR'", "una macro (&)"},
      {"&(CVAR)", "una macro (&)"},
      {"LEN({|| .T.})", "un bloque de código"},
      {"CODIGO+OAP99:cFormato", "un mensaje a un objeto"},
      {"PRIVATE CODIGO", "una declaración"},
      {"CODIGO+(", ""},  // does not compile: its evaluation raises, and runs nothing
  };
  for (const auto& c : cases) EXPECT_EQ(xb::restricted_violation(c.text), c.refused) << c.text;
  EXPECT_EQ(xb::get_var("NCOUNT").n(), 0) << "nothing ran";
}

// TYPE runs the same functions to learn a type, and no other.
TEST(RestrictedEval, TypeRunsTheSideEffectFreeFunctionsOnly) {
  xb::init_runtime();
  EXPECT_EQ(xb::type_of("DESCEND('ab')"), "C");
  EXPECT_EQ(xb::type_of("ISDIGIT('1')"), "L");
  EXPECT_EQ(xb::type_of("FERASE('x')"), "UI");
}

}  // namespace
