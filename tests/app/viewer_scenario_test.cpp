// The spooled-text viewer in the real program: a company's entry script
// writes a report and shows it; a second report asked for while the viewer
// is open is refused; the viewer shows the report's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

TEST(ViewerScenario, AScriptShowsItsReportAndASecondOneIsRefusedWhileTheViewerIsOpen) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // Run on every entry into the company, inside the main window: it writes
  // a report and shows it.
  folder.write("CierPto1.ZQ",
               "MEMOWRIT(\"INFORME.TXT\", \"BALANCE DE PRUEBA\" + CHR(13) + CHR(10) + "
               "\"1105 Caja general            1.234,00\" + CHR(13) + CHR(10) + CHR(12))\r\n"
               "PUBLIC LMOSTRADO := LEAME(\"INFORME.TXT\")\r\n");
  const std::string png = std::string(ZQ_BINARY_DIR) + "/viewer_png/leame_program.png";
  std::filesystem::create_directories(std::filesystem::path(png).parent_path());
  // The viewer stays open while the user enters the company again: the
  // second report is refused.
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window LEAME\n"
                                  "  see \"1105 Caja general\"\n"
                                  "  see \"INFORME.TXT\"\n"
                                  "  png \"" + png + "\"\n"
                                  "window MAIN\n"
                                  "  press \"Seleccionar Empresa\"\n"
                                  "  press \"Cerrar la aplicación\"\n" +
                                  app_test::kEnterPrueba +
                                  "window title \"Atención.....\"\n"
                                  "  see \"Ya hay un informe abierto en pantalla\"\n"
                                  "  press \"Aceptar\"\n"
                                  "window ALERT\n"
                                  "  see \"¿Desea terminar su sesión?\"\n"
                                  "  press \"Sí\"\n");
  const auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_NE(r.transcript.find("Ya hay un informe abierto en pantalla"), std::string::npos) << r.transcript;
  // The viewer lists the report's lines as its grid's rows.
  const size_t viewer = r.transcript.find("\"LEAME\" title \"Informes Torvinella\"");
  ASSERT_NE(viewer, std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("BALANCE DE PRUEBA", viewer), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("1105 Caja general            1.234,00", viewer), std::string::npos) << r.transcript;
  EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
