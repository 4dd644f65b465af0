// A purchase of a serial-numbered item in the real program, through the
// menu and the dialogs a user sees, in PRUEBA: the line of 2 drills asks
// their serial numbers ("Números de Serie"), refuses a repeated one and
// too few, and the purchase registered stores them under its number; the
// purchase reopened from the pending list shows them again on the line,
// one is changed, and the purchase registered again keeps the new ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/sales_steps.h"
#include "app/zq_run.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

constexpr const char* kShots = "purchases_png";

const std::string kPurchasesOption =
    "window MAIN\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Compra\"\n"
    "  press \"Cerrar la aplicación\"\n";

// The line of S001 typed up to its cost and entered: 2 from warehouse 01.
const std::string kTwoDrills =
    "  set 110 \"s001\"\n"
    "  keys \"{Tab}\"\n"
    "  see \"TALADRO PERCUTOR\"\n"
    "  set 113 \"01\"\n"
    "  set 114 \"2\"\n"
    "  set 115 \"250000\"\n"
    "  keys \"{Enter}\"\n";

TEST(PurchaseSerialsScenario, APurchasedDrillsSerialNumbersAreAskedStoredAndChangedWhenItIsReopened) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + kPurchasesOption +
      "window DLG_COMPRAS\n"
      "  set 103 \"15-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 104 \"2.2.05.05\"\n"
      "  set 105 \"00013\"\n"
      "  keys \"{Tab}\"\n"
      "  press \"Incluír\"\n" +
      kTwoDrills +
      // The next line given up; the purchase finished.
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window DLG_SERIES\n"
      "  see \"Números de Serie\"\n"
      "  see \"S001 - TALADRO PERCUTOR 1/2\"\n"
      "  see \"0 de 2\"\n"
      "  set 104 \"ts-0001\"\n"
      "  press \"Agregar\"\n"
      "  see \"1 de 2\"\n"
      "  set 104 \"TS-0001\"\n"
      "  press \"Agregar\"\n"
      "  press \"Aceptar\"\n"
      "  set 104 \"TS-0002\"\n"
      "  press \"Agregar\"\n"
      "  see \"2 de 2\"\n"
      "  check-layout\n" +
      app_test::png_step(kShots, "dlg_series.png") +
      "  press \"Aceptar\"\n"
      "window MSGSTOP\n"
      "  see \"El número de serie TS-0001 ya está en la lista.\"\n"
      "  press \"Aceptar\"\n"
      "window MSGSTOP\n"
      "  see \"Debe registrar 2 números de serie; hay 1.\"\n"
      "  press \"Aceptar\"\n"
      "window Dlg_Fin_Cmp\n"
      "  see \"500,000.00\"\n" +
      app_test::kRegisterWithoutPrinting +
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"Si\"\n"
      // Reopened: the line's serial numbers come back for a change.
      "window MuestraPend\n"
      "  see \"Compras en el Pendiente\"\n"
      "  press \"Modif/Elim\"\n"
      "window ALERT\n"
      "  press \"Modificar\"\n"
      "window DLG_COMPRAS\n"
      "  set 140 \"S001\"\n"
      "  press \"Modificar\"\n" +
      kTwoDrills +
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window DLG_SERIES\n"
      "  see \"2 de 2\"\n"
      "  see \"TS-0002\"\n"
      "  set 105 1\n"
      "  press \"Quitar\"\n"
      "  see \"1 de 2\"\n"
      "  set 104 \"TS-0003\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"2 de 2\"\n"
      "  press \"Aceptar\"\n"
      "window Dlg_Fin_Cmp\n" +
      app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  const std::vector<std::string> numbers = app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "NUMERO");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDFASER.DBF", "SERIE"), (std::vector<std::string>{"TS-0002", "TS-0003"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDFASER.DBF", "NUMERO"),
            (std::vector<std::string>{numbers[0], numbers[0]}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDFASER.DBF", "NO_PARTE"), (std::vector<std::string>{"S001", "S001"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQDFASER.DBF", "PROV_CLI"), (std::vector<std::string>{"00013", "00013"}));
  // The terminal's serial work files went with the dialog.
  for (const auto& e : fs::recursive_directory_iterator(folder.file("PRUEBA")))
    EXPECT_NE(e.path().filename().string(), "TempSer3.dbf") << e.path();
}

}  // namespace
