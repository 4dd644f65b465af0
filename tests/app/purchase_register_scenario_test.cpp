// A purchase and a return registered through the purchase dialog a user
// sees, in PRUEBA as installed: the supplier on 45 days' credit gives a
// "CC" dated 01-03 its due date 15-04 and its warehouse and purchasing
// department; goods of 3,000 (class A, exempt) and 1,000 (class B) with a
// freight item of 500 take 1,000 of other charges typed in the summary,
// which raise the goods' costs and the class bases in proportion and leave
// the freight's cost alone; the purchase keeps the number typed, moves the
// purchase counter to its successor and writes the number memory and the
// supplier's prices. A "CD" then stores its quantities negative and leaves
// the counter where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"

namespace {

using app_test::column;
using app_test::ProgramCopy;
using app_test::u8;
using Texts = std::vector<std::string>;

std::string png(const char* name) { return app_test::png_step("purchases_png", name); }

// The sample's open period is January; this company's rule of the open
// period admits the whole year, so that the purchase can be dated in March.
constexpr const char* kWholeYearOpen = "PUBLIC _VALMES := {|dFec| VALTYPE(dFec) == \"D\" .AND. YEAR(dFec) == 2026}\r\n";

// One line of the purchase dialog: item, quantity and unit cost, the
// warehouse the supplier's default.
std::string line(const char* item, const char* quantity, const char* cost) {
  return std::string("  set 110 \"") + item + "\"\n" + "  keys \"{Tab}\"\n" + "  set 114 \"" + quantity + "\"\n" +
         "  set 115 \"" + cost + "\"\n" + "  keys \"{Enter}\"\n";
}

// The header of a purchase from the supplier 00015: number, kind, date.
std::string header(const char* number, const char* kind, const char* date) {
  return std::string("  set 101 \"") + number + "\"\n" + "  keys \"{Tab}\"\n" + "  set 102 \"" + kind + "\"\n" + "  set 103 \"" + date +
         "\"\n" + "  keys \"{Tab}\"\n" + "  set 104 \"2.2.05.05\"\n" + "  set 105 \"00015\"\n" + "  keys \"{Tab}\"\n";
}

TEST(PurchaseRegisterScenario, AChargedCreditPurchaseIsRegisteredUnderItsNumberAndAReturnLeavesTheCounter) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup(kWholeYearOpen);
  const Texts counters = column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI");
  ASSERT_GE(counters.size(), 6u);
  ASSERT_EQ(counters[5], "00000001") << "the purchase counter of the sample";
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Compra\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window DLG_COMPRAS\n" +
         header("00000120", "CC Crédito", "01-03-2026") +
         "  see \"DISTRIBUIDORA ANDINA S.A.S.\"\n"
         "  see \"900456789-1\"\n"
         "  see \"45\"\n"
         "  see \"15-04-2026\"\n"
         "  press \"Incluír\"\n" +
         line("A001", "3", "1000") +
         // Class A is the exempt one of the VAT table.
         "  see \"IVA: 0.00\"\n" + line("M001", "1", "1000") + "  see \"IVA: 160.00\"\n" + line("F001", "1", "500") +
         "  see \"# Items: 3\"\n"
         "  keys \"{Esc}\"\n"
         "  check-layout\n" +
         png("dlg_compras_tres_lineas.png") +
         "  press \"Terminar\"\n"
         "window Dlg_Fin_Cmp\n"
         "  see \"Resumen Factura Compra\"\n"
         "  see \"4,000.00\"\n"
         "  set 105 \"1000\"\n"
         "  keys \"{Tab}\"\n"
         "  see \"5,000.00\"\n"
         "  see \"5,200.00\"\n"
         "  check-layout\n" +
         png("resumen_compra_con_cargos.png") +
         app_test::kRegisterWithoutPrinting +
         "window ALERT\n"
         "  see \"Desea trabajar con otro comprobante\"\n"
         "  press \"Si\"\n"
         "window MuestraPend\n"
         "  see \"Compras en el Pendiente\"\n"
         "  see \"00000120\"\n"
         "  press \"Nuevo\"\n"
         "window DLG_COMPRAS\n" +
         header("00000007", "CD Devolución", "02-03-2026") + "  press \"Incluír\"\n" + line("A001", "2", "1000") +
         "  see \"-2.00\"\n"
         "  keys \"{Esc}\"\n"
         "  press \"Terminar\"\n"
         "window Dlg_Fin_Cmp\n"
         "  see \"-2,000.00\"\n" +
         app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion);
  const app_test::RunResult r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n";

  const char* lines = "PRUEBA/ZQPDTGIN.DBF";
  EXPECT_EQ(column(folder, lines, "NO_PARTE"), (Texts{"A001", "M001", "F001", "A001"}));
  EXPECT_EQ(column(folder, lines, "TIPO"), (Texts{"CC", "CC", "CC", "CD"}));
  EXPECT_EQ(column(folder, lines, "NUMERO"), (Texts{"00000120", "00000120", "00000120", "00000007"}));
  EXPECT_EQ(column(folder, lines, "CANTIDAD"), (Texts{"3", "1", "1", "-2"}));
  // The charges went into the goods' costs, not into the freight's.
  EXPECT_EQ(column(folder, lines, "COSTO_TOT"), (Texts{"3750", "1250", "500", "-2000"}));
  EXPECT_EQ(column(folder, lines, "BODEGA"), (Texts{"01", "01", "01", "01"}));

  const char* headers = "PRUEBA/ZQPDTCMP.DBF";
  EXPECT_EQ(column(folder, headers, "TIPO"), (Texts{"CC", "CD"}));
  EXPECT_EQ(column(folder, headers, "NUMERO"), (Texts{"00000120", "00000007"}));
  EXPECT_EQ(column(folder, headers, "PROVEEDOR"), (Texts{"00015", "00015"}));
  EXPECT_EQ(column(folder, headers, "TIPO_DOC", "TIPO", "CC"), Texts{"45"});
  EXPECT_EQ(column(folder, headers, "NUM_DOC", "TIPO", "CC"), Texts{"15-04-2026"});
  EXPECT_EQ(column(folder, headers, "TOTCARGO", "TIPO", "CC"), Texts{"1000"});
  EXPECT_EQ(column(folder, headers, "IBASE_A", "TIPO", "CC"), Texts{"3750"});
  EXPECT_EQ(column(folder, headers, "IBASE_B", "TIPO", "CC"), Texts{"1250"});
  EXPECT_EQ(column(folder, headers, "TOT_B", "TIPO", "CC"), Texts{"200"});
  EXPECT_EQ(column(folder, headers, "TOTAL_CMP"), (Texts{"5200", "-2000"}));
  // Below the thresholds of the company's purchase withholdings.
  EXPECT_EQ(column(folder, headers, "RET_ENT"), (Texts{"0", "0"}));
  EXPECT_EQ(column(folder, headers, "DP_COMPRA"), (Texts{"00016", "00016"}));
  EXPECT_EQ(column(folder, headers, "CTA_COMPRA"), (Texts{"1.4.35.05", "1.4.35.05"}));

  // The purchase moved the counter on from its own number; the return did
  // not move it.
  EXPECT_EQ(column(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[5], "00000121");
  // The number memory holds the last number registered.
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMCMP.MEM")).find("00000007"), std::string::npos);
  // One price row per item of the supplier, with the last document's cost
  // per unit (the return's row replaced the purchase's).
  const char* prices = "PRUEBA/ZQPREPRV.DBF";
  EXPECT_EQ(column(folder, prices, "NO_PARTE", "PROV_CLI", "00015"), (Texts{"M001", "F001", "A001"}));
  EXPECT_EQ(column(folder, prices, "COSTO_UNI", "PROV_CLI", "00015"), (Texts{"1250", "500", "1000"}));
  EXPECT_EQ(column(folder, prices, "NUMERO", "PROV_CLI", "00015"), (Texts{"00000120", "00000120", "00000007"}));
  // The supplier keeps its warehouse.
  EXPECT_EQ(column(folder, "PRUEBA/ZQDIR.DBF", "AUTORIZA", "CLAVE", "00015"), Texts{"01"});
}

}  // namespace
