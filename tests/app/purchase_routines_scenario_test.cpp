// The purchase routines the program registers at start-up, called by name
// from a script as the purchase screens and the payables voucher call them:
// a withholding typed as a percentage in an entry field shows its amount,
// the older purchase screen's checks answer, and the summary's totals, the
// number check and the supplier's warehouse are there by name.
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
      "PRIVATE MTIPO_DOC := \"SC\", IVA_A := 16, XTOTCARGO := 1000, XRECARGO := \"1\", XTIPO := \"CC\"\r\n"
      "PRIVATE XNUMERO := \"00000001\"\r\n"
      "LEER_DATOS({{\"Retencion:\", \"CRET;VALRET(NBASE, @NRET, @CRET)\"}}, \"Retencion en la fuente\")\r\n"
      "MEMOWRIT(\"compras.txt\", LTRIM(STR(NRET)) + \"|\" + IIF(VALTIPCMP(), \"S\", \"N\") + \"|\" + "
      "IIF(COSTO_CMP(\"X250\"), LTRIM(STR(MCOSTO_TOT, 12, 2)), \"no\") + \"|\" + LTRIM(STR(PUTIVA(\"A\"))) + "
      "\"|\" + IIF(VTIPO_DOC(\"CH,SC\"), \"S\", \"N\") + \"|\" + LTRIM(STR(CALCOTRSCMP()[3], 12, 2)) + \"|\" + "
      "IIF(CHECKNUMCONT(), \"S\", \"N\") + IIF(ACTOTRSCMP1(), \"S\", \"N\"))\r\n");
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
  // With nothing open the summary is the charges alone, and no number is
  // taken nor supplier to write.
  EXPECT_EQ(out, "500|S|750.00|16.00|S|1000.00|SS");
}

}  // namespace
