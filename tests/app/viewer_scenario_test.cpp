// The spooled-text viewer in the real program: a company's entry script
// writes a report and shows it; a second report asked for while the viewer
// is open is refused; the viewer shows the report's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
                                  + app_test::kAnswerClosingQuestion);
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

// A report of the terminal's folder printed through PRINTLEAME: the page
// preview opens titled with the spool file's name and the terminal's check
// sees it (its buttons are proved in the viewer's own tests).
TEST(ViewerScenario, ATerminalReportOpensInThePagePreviewThatTheTerminalCheckSees) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // Not named as the runner's spool files ("AI" + time): company entry
  // clears those of the terminal after this script.
  folder.write("CierPto1.ZQ",
               "PUBLIC CSPOOL := G_CAMINO + USER + \"IN000001.txt\"\r\n"
               "DIRMAKE(G_CAMINO + USER)\r\n"
               "MEMOWRIT(CSPOOL, CHR(27) + \"M\" + CHR(15) + \"BALANCE DE PRUEBA\" + CHR(13) + CHR(10) + "
               "\"1105 Caja general            1.234,00\" + CHR(13) + CHR(10) + CHR(12))\r\n"
               "LPARMIMPNR := \"Oficina\"\r\n"
               "ANCHO := 80\r\n"
               "PRINTLEAME(CSPOOL)\r\n"
               "MEMOWRIT(\"VISTO.TXT\", IIF(CHECKWININF() .AND. !EXISTEWIND(), \"S\", \"N\"))\r\n");
  const std::string png = std::string(ZQ_BINARY_DIR) + "/viewer_png/preview_program.png";
  std::filesystem::create_directories(std::filesystem::path(png).parent_path());
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window PREVIEW\n"
                                  "  see \"IN000001.txt\"\n"
                                  "  see \"Página 1 de 1\"\n"
                                  "  check-layout\n"
                                  "  png \"" + png + "\"\n"
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window ALERT\n"
                                  "  press \"Sí\"\n");
  const auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::read_file(folder.file("VISTO.TXT")).substr(0, 1), "S");  // MEMOWRIT adds CHR(26)
  EXPECT_NE(r.transcript.find(u8("\"PREVIEW\" title \"PRUEBA\\ABCDEFGH.001\\IN000001.txt\"")), std::string::npos)
      << r.transcript;
  EXPECT_TRUE(std::filesystem::exists(png)) << png << "\n" << r.err << r.transcript;
}

// A report written in the DOS code page (as older report scripts write it):
// the viewer and the page preview show its letters, and the PDF saved from
// the preview holds them for another reader.
TEST(ViewerScenario, ADosCodePageReportShowsItsLettersInTheViewerAndInItsPdf) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  // "Año Facturación" and a frame in code page 850.
  folder.write("CierPto1.ZQ",
               "PUBLIC CSPOOL := G_CAMINO + USER + \"IN000002.txt\"\r\n"
               "DIRMAKE(G_CAMINO + USER)\r\n"
               "MEMOWRIT(CSPOOL, CHR(218) + REPLICATE(CHR(196), 17) + CHR(191) + CHR(13) + CHR(10) + "
               "CHR(179) + \" A\" + CHR(164) + \"o Facturaci\" + CHR(162) + \"n \" + CHR(179) + CHR(13) + CHR(10) + "
               "CHR(192) + REPLICATE(CHR(196), 17) + CHR(217) + CHR(13) + CHR(10) + CHR(12))\r\n"
               "LPARMIMPNR := \"Oficina\"\r\n"
               "ANCHO := 80\r\n"
               "LEAME(CSPOOL)\r\n"
               "PRINTLEAME(CSPOOL)\r\n");
  const std::string png = std::string(ZQ_BINARY_DIR) + "/viewer_png/dos_report_viewer.png";
  const std::string preview_png = std::string(ZQ_BINARY_DIR) + "/viewer_png/dos_report_preview.png";
  std::filesystem::create_directories(std::filesystem::path(png).parent_path());
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window LEAME\n"
                                  "  see \"Año Facturación\"\n"
                                  "  png \"" + png + "\"\n"
                                  "window PREVIEW\n"
                                  "  see \"IN000002.txt\"\n"
                                  "  png \"" + preview_png + "\"\n"
                                  "  press \"Guardar PDF\"\n"
                                  "window MSGINFO\n"
                                  "  see \"IN000002.pdf\"\n"
                                  "  press \"Aceptar\"\n"
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window ALERT\n"
                                  "  press \"Sí\"\n");
  const auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The viewer's rows: the letters converted, the frame in plain signs.
  const size_t viewer = r.transcript.find("\"LEAME\" title \"Informes Torvinella\"");
  ASSERT_NE(viewer, std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find(u8("| Año Facturación |"), viewer), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("+-----------------+", viewer), std::string::npos) << r.transcript;
  // Saved beside the spool file, in the terminal's folder.
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.file(".")))
    if (e.path().filename() == "IN000002.pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty()) << r.transcript;
  EXPECT_EQ(pdf.parent_path().filename(), "ABCDEFGH.001");
  std::string text;
  if (FILE* p = ::popen(("pdftotext '" + pdf.string() + "' -").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
  }
  // pdftotext writes UTF-8.
  EXPECT_NE(text.find(u8("Año Facturación")), std::string::npos) << text;
  EXPECT_EQ(text.find(u8("¤")), std::string::npos) << text;
}

}  // namespace

namespace {

TEST(ViewerScenario, TheProgramOffersTheViewerRoutinesByName) {
  ProgramCopy folder;
  app_test::RunOptions o;
  o.stop_after_dump = true;
  const auto r = app_test::run_zq(folder, o);
  const std::vector<std::string> routines = app_test::dump_routines(r.dump);
  for (const char* name : {"PRINTLEAME", "PRT_CLOSE", "SAYREPORT", "PRT_EJECT", "LIMPIA", "SALTOS", "DECODE",
                           "HACECONTROL", "UNEACONT", "PONEWIND", "PONELAFONT", "HAYLINEAS", "PINTA1", "PINTALINEA",
                           "LINEAINF", "PONEBMP", "HACEBASE", "LEAME", "FRESIZE", "EXISTEWIND", "CHECKWININF"})
    EXPECT_NE(std::find(routines.begin(), routines.end(), name), routines.end()) << name;
}

}  // namespace
