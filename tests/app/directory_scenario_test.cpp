// The directory's text-form actions in the real program, reached as the
// installation's scripts reach them: through the text-form dispatcher
// EDCCASE with the area "DIR" (here from the company's entry script). The
// search asks a key again until the directory holds it, "next" shows the
// following third party read only, and the list goes through the report
// runner to a file, its page preview and its PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/zq_run.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("cards_png", name); }

std::string pdf_text(const fs::path& pdf) {
  std::string text;
  if (FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

// The entry script: this terminal prints on a page printer (a report then
// opens in the page preview); the directory grid's commands run one after
// the other as the text-form screens give them: search (4), next (5), list
// (7). What the search left current is written down.
constexpr const char* kEntryScript =
    "LPARMIMPNR := \"Oficina\"\r\n"
    "G_APL := \"DIR\"\r\n"
    "ZQABRE()\r\n"
    "DBSELECTAREA(\"DIREC\")\r\n"
    "DBSETORDER(1)\r\n"
    "DBGOTOP()\r\n"
    "MENUH := 4\r\n"
    "EDCCASE()\r\n"
    "MEMOWRIT(\"buscado.txt\", DIREC->CLAVE)\r\n"
    "MENUH := 5\r\n"
    "EDCCASE()\r\n"
    "VERTICAL := .F.\r\n"
    "MENUH := 7\r\n"
    "EDCCASE()\r\n";

TEST(DirectoryScenario, SearchDisplayAndListOfTheThirdParties) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  const bool can_read_pdf = std::system("command -v pdftotext >/dev/null") == 0;
  ProgramCopy folder;
  folder.write("CierPto1.ZQ", kEntryScript);
  const std::string done = folder.file("terceros.hecho").string();
  const std::string steps =
      u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
         // The search: a key the directory lacks, then one it holds.
         "window LEER_DATOS\n"
         "  see \"Código a buscar\"\n"
         "  set 101 \"99999\"\n"
         "  press \"Continuar\"\n"
         "window LEER_DATOS\n"
         "  check-layout\n" +
         png("zqbusdir.png") +
         "  set 101 \"00012\"\n"
         "  press \"Continuar\"\n"
         // Next: the supplier after it, shown read only.
         "window ZQDISDIR\n"
         "  see \"Ficha de:    PROVEEDOR DE PRUEBA S.A.\"\n"
         "  see \"890987654-3\"\n"
         "  see \"AVENIDA 68 # 1-20\"\n"
         "  check-layout\n" +
         png("zqdisdir.png") +
         "  press \"Aceptar\"\n"
         // The list: to a file, every key, its preview saved as a PDF.
         "window ALERT\n"
         "  press \"A&rchivo\"\n"
         "window LEER_DATOS\n"
         "  set 101 \"terceros.txt\"\n"
         "  press \"Continuar\"\n"
         "window ZQRANGO\n"
         "  press \"Continuar\"\n"
         "window PREVIEW\n"
         "  see \"terceros.txt\"\n"
         "  see \"Página 1 de\"\n" +
         png("zqlstdir_vista.png") +
         "  press \"Guardar PDF\"\n"
         "window MSGINFO\n"
         "  see \"terceros.pdf\"\n"
         "  touch \"" + done + "\"\n"
         "  press \"Aceptar\"\n"
         "window MAIN\n"
         "  wait-file \"" + done + "\"\n"
         "  press \"Cerrar la aplicación\"\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {steps, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "buscado.txt"), "00012");
  const std::string list = app_test::read_file(app_test::report_file(folder, "terceros.txt"));
  EXPECT_NE(list.find("FICHAS DE TERCEROS"), std::string::npos) << list;
  // The heading as the file holds it, in the program's code page.
  EXPECT_NE(list.find("Cta.  Nombre                       Zona  Tel\xE9" "fono        Observaciones"), std::string::npos)
      << list;
  for (const char* line : {"00000 EMPRESA DE PRUEBA", "00012 CLIENTE DE PRUEBA LTDA", "00013 PROVEEDOR DE PRUEBA S.A."})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  if (!can_read_pdf) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF is not read";
  const std::string pdf = pdf_text(app_test::report_file(folder, "terceros.pdf"));
  EXPECT_NE(pdf.find("FICHAS DE TERCEROS"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("00013 PROVEEDOR DE PRUEBA S.A."), std::string::npos) << pdf;
}

}  // namespace
