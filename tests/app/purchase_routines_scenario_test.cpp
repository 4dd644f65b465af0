// The purchase routines the program registers at start-up, called by name
// from a script as the purchase screens and the payables voucher call them:
// a withholding typed as a percentage in an entry field shows its amount,
// and the older purchase screen's checks answer.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::kLoginAndLeave;
using app_test::ProgramCopy;
using app_test::u8;

TEST(PurchaseRoutinesScenario, AWithholdingTypedAsAPercentageShowsItsAmountAndTheChecksAnswer) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup(
      "PRIVATE NBASE := 5000, NRET := 0, CRET := SPACE(10), MTIPO := \"cd\", MCANTIDAD := 3, MCOSTO_TOT := 0\r\n"
      "PRIVATE MTIPO_DOC := \"SC\", IVA_A := 16\r\n"
      "LEER_DATOS({{\"Retencion:\", \"CRET;VALRET(NBASE, @NRET, @CRET)\"}}, \"Retencion en la fuente\")\r\n"
      "MEMOWRIT(\"compras.txt\", LTRIM(STR(NRET)) + \"|\" + IIF(VALTIPCMP(), \"S\", \"N\") + \"|\" + "
      "IIF(COSTO_CMP(\"X250\"), LTRIM(STR(MCOSTO_TOT, 12, 2)), \"no\") + \"|\" + LTRIM(STR(PUTIVA(\"A\"))) + "
      "\"|\" + IIF(VTIPO_DOC(\"CH,SC\"), \"S\", \"N\"))\r\n");
  const std::string scenario = u8(
      "window LEER_DATOS\n"
      "  see \"Retencion:\"\n"
      "  set 101 \"X10\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"500\"\n"
      "  press \"Continuar\"\n" + kLoginAndLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "compras.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  EXPECT_EQ(out, "500|S|750.00|16.00|S");
}

}  // namespace
