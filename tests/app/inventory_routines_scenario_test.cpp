// The inventory's cost and stock routines in the real program, as a script
// calls them by name: DIV_ZERO, CALCOS over a balance record, VVALIN,
// EXISTEN and EXISTENCIAS over a pending table, and REEM_SA counting the
// pending exit.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::kLoginAndLeave;
using app_test::ProgramCopy;

TEST(InventoryRoutinesScenario, AScriptReachesTheCostAndStockRoutinesByName) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup(
      "DBCREATE(\"saldos\", {{\"ENTRA_ACT\", \"N\", 14, 3}, {\"SALID_ACT\", \"N\", 14, 3}, {\"COSTO_ACT\", \"N\", 16, 2}})\r\n"
      "DBUSEAREA(.T., NIL, \"saldos\", \"DAAINV\", .F.)\r\n"
      "DAAINV->(DBAPPEND())\r\n"
      "DAAINV->ENTRA_ACT := 15\r\n"
      "DAAINV->COSTO_ACT := 1400\r\n"
      "DBCREATE(\"pend\", {{\"NO_PARTE\", \"C\", 15, 0}, {\"TIPO\", \"C\", 2, 0}, {\"NUMERO\", \"C\", 8, 0}, "
      "{\"CANTIDAD\", \"N\", 12, 2}, {\"BODEGA\", \"C\", 2, 0}, {\"BULTOS\", \"N\", 5, 0}})\r\n"
      "DBUSEAREA(.T., NIL, \"pend\", \"PENDIENTE\", .F.)\r\n"
      "PENDIENTE->(DBAPPEND())\r\n"
      "PENDIENTE->NO_PARTE := \"A\"\r\n"
      "PENDIENTE->TIPO := \"fc\"\r\n"
      "PENDIENTE->NUMERO := \"00000001\"\r\n"
      "PENDIENTE->CANTIDAD := 5\r\n"
      "PENDIENTE->(DBAPPEND())\r\n"
      "PENDIENTE->NO_PARTE := \"A\"\r\n"
      "PENDIENTE->TIPO := \"CC\"\r\n"
      "PENDIENTE->NUMERO := \"00000002\"\r\n"
      "PENDIENTE->CANTIDAD := 3\r\n"
      "PENDIENTE->(DBGOTOP())\r\n"
      "XTIPO := \"SA\"\r\n"
      "XNUMERO := \"00000009\"\r\n"
      "EXISTEN()\r\n"
      "XNO_PARTE := \"A\"\r\n"
      "XEXACT := 0\r\n"
      "EXISTENCIAS()\r\n"
      "REEM_SA()\r\n"
      "MEMOWRIT(\"inventario.txt\", STR(DIV_ZERO(10, 0), 5, 2) + \"|\" + STR(CALCOS(), 8, 2) + \"|\" + "
      "IIF(VVALIN(\"1105.\"), \"S\", \"N\") + IIF(VVALIN(\"110505\"), \"S\", \"N\") + \"|\" + STR(XEXACT, 6, 2) + "
      "\"|\" + STR(LEN(SUMA), 2) + \"|\" + STR(DAAINV->SALID_ACT, 6, 2))\r\n"
      "DAAINV->(DBCLOSEAREA())\r\n"
      "PENDIENTE->(DBCLOSEAREA())\r\n");
  auto r = app_test::run_zq(folder, {app_test::u8(kLoginAndLeave), {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "inventario.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  // 10/0 is 0; a group account refused; the order of 5 and the purchase of
  // 3 net -2 for the one item; the first pending line (the order, no
  // delivery note) counted as an exit of 5, so 1400 over 10 units left.
  EXPECT_EQ(out, " 0.00|  140.00|NS| -2.00| 1|  5.00");
}

}  // namespace
