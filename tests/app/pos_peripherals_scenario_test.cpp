// The point of sale's peripheral check in the real program, called by name
// as the ticket calls it (here from the company's entry script): a ticket
// printer and a scale switched on without their printer and port are each
// told in their own box and the check refuses; with both set it passes.
#include <gtest/gtest.h>

#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

constexpr const char* kEntryScript =
    "LPARMLIMPS := 1\r\n"
    "LPARMIMPPS := \"\"\r\n"
    "LPARMLIMBZ := 1\r\n"
    "LPARMPTOBZ := \"\"\r\n"
    "LNOLISTO := CHECKPERIF()\r\n"
    "LPARMIMPPS := \"COM2\"\r\n"
    "LPARMPTOBZ := \"COM3\"\r\n"
    "MEMOWRIT(\"perif.txt\", IIF(LNOLISTO, \"S\", \"N\") + IIF(CHECKPERIF(), \"S\", \"N\"))\r\n";

TEST(PosPeripheralsScenario, EachDeviceWithoutItsPortIsToldAndRefused) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kEntryScript);
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window MSGINFO\n"
         "  see \"Atención.....\"\n"
         "  see \"Debe seleccionar impresora POS por [Otros - Instalación Periféricos]\"\n"
         "  check-layout\n" +
         app_test::png_step("pos_png", "perifericos_impresora.png") +
         "  press \"Aceptar\"\n"
         "window MSGINFO\n"
         "  see \"Debe seleccionar Puerto para Balanza Electrónica por [Otros - Instalación Periféricos]\"\n"
         "  check-layout\n"
         "  press \"Aceptar\"\n"
         "window MAIN\n"
         "  press \"Cerrar la aplicación\"\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "perif.txt"), "NS");
}

}  // namespace
