// The ledger's reports in the real program: in PRUEBA (opened in period 00
// with 500,000.00 in cash and 2,000,000.00 in the bank) three "NT" vouchers
// (cash, bank, income, expense, liability) are posted from the menu, then
// the journal goes to the page preview, the ledger of 1.1.05.05 asks its criteria
// and shows the account's balance brought forward and its closing, and the
// trial balance from 1.1. goes to a file; what the user reads agrees with
// the posted vouchers.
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

void pending_vouchers(const ProgramCopy& folder) {
  std::string t =
      "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
      "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
      "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";
  t += "row 1.1.05.05 | NT | 00000001 | 05-01-2026 | | | | VENTA DE CONTADO | 1000 | | | | CON\n";
  t += "row 4.1.35.05 | NT | 00000001 | 05-01-2026 | | | | VENTA DE CONTADO | -1000 | | | | CON\n";
  t += "row 5.1.05.06 | NT | 00000002 | 10-01-2026 | | | | PAGO DE NOMINA | 250.5 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000002 | 10-01-2026 | | | | PAGO DE NOMINA | -250.5 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000003 | 20-01-2026 | | | | PRESTAMO | 400 | | | | CON\n";
  t += "row 2.2.05.05 | NT | 00000003 | 20-01-2026 | | | | PRESTAMO | -400 | | | | CON\n";
  folder.write_table("PRUEBA/ZQPDTCON.DBF", t);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
}

std::string png(const std::string& name) {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(dir);
  return (dir / name).string();
}

// The output choice, then this terminal's notice that it has no page
// printer, which the viewer follows.
std::string to_screen() {
  return "window ALERT\n"
         "  see \"¿ A dónde desea enviar el informe ?\"\n"
         "  press \"Pantalla\"\n";
}

// The page preview that follows the viewer saves the report as a PDF
// beside its spool file.
std::string save_pdf(const std::string& name) {
  return "window PREVIEW\n"
         "  png \"" + png(name) + "\"\n"
         "  press \"Guardar PDF\"\n"
         "window MSGINFO\n"
         "  see \".pdf\"\n"
         "  press \"Aceptar\"\n";
}

// The text of the newest PDF file of the folder (pdftotext writes UTF-8).
std::string newest_pdf_text(const ProgramCopy& folder) {
  fs::path newest;
  for (const auto& e : fs::recursive_directory_iterator(folder.path()))
    if (e.path().extension() == ".pdf" &&
        (newest.empty() || fs::last_write_time(e.path()) >= fs::last_write_time(newest)))
      newest = e.path();
  std::string text;
  if (newest.empty()) return text;
  if (FILE* p = ::popen(("pdftotext -layout '" + newest.string() + "' -").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

const std::string kLogIn =
    "window DLG_PASSWORD\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  press \"Ingresar\"\n";

// One session in PRUEBA: the menu items chosen in order, then the windows
// they open; the viewer is not modal, so each session ends with its report.
app_test::RunResult session(const ProgramCopy& folder, bool first, const std::string& menus,
                            const std::string& windows) {
  const std::string scenario = (first ? app_test::kCreateAdmin : kLogIn) + app_test::kEnterPrueba +
                               u8("window MAIN\n" + menus + "  press \"Cerrar la aplicación\"\n" + windows) +
                               u8(app_test::kAnswerClosingQuestion);
  return app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
}

TEST(LedgerReportsScenario, PostedVouchersReadTheSameInTheJournalTheLedgerAndTheTrialBalance) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  pending_vouchers(folder);
  // This terminal prints on a page printer: each report is previewed too.
  folder.append_to_startup("LPARMIMPNR := \"Oficina\"\r\n");
  auto r = session(folder, true,
                   "  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n"
                   "  menu \"Módulos/Contabilidad/Informes/Diario general\"\n",
                   "window PACONTABIL\n"
                   "  press \"Sel/Des todos\"\n"
                   "  press \"Contabilizar\"\n"
                   "window MSGINFO\n"
                   "  see \"Asientos contabilizados: 3\"\n"
                   "  press \"Aceptar\"\n" +
                       to_screen() + save_pdf("diario_general_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  std::string pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("DIARIO GENERAL"), std::string::npos) << pdf;
  // The page shows the report's left columns (its width passes the page's).
  // Each voucher's heading names its type from the abbreviations.
  EXPECT_NE(pdf.find("TIPO:NT NOTA DE CONTABILIDAD"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("BANCOS NACIONALES"), std::string::npos) << pdf;

  r = session(folder, false, "  menu \"Módulos/Contabilidad/Informes/Libro auxiliar\"\n",
              "window LEER_DATOS\n"
              "  see \"Digite Criterios\"\n"
              "  see \"Salto por cuenta <S/N>\"\n"
              "  see \"Agrupar por día <S/N>\"\n"
              "  check-layout\n"
              "  png \"" + png("libro_auxiliar_criterios.png") + "\"\n"
              "  press \"Continuar\"\n" +
                  to_screen() +
                  "window ZQRANGO\n"
                  "  set 102 \"1.1.10.05\"\n"
                  "  set 104 \"=\"\n"
                  "  press \"Continuar\"\n" +
                  save_pdf("libro_auxiliar_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("LIBRO AUXILIAR"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("TOTAL BANCOS NACIONALES"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("| PRESTAMO"), std::string::npos) << pdf;

  // A name of the program folder (the dialog takes 40 characters).
  const std::string file = "balance.txt";
  r = session(folder, false, "  menu \"Módulos/Contabilidad/Informes/Balance de comprobación\"\n",
              "window ALERT\n"
              "  press \"A&rchivo\"\n"
              "window LEER_DATOS\n"
              "  see \"Informe a un archivo\"\n"
              "  set 101 \"" + file + "\"\n"
              "  press \"Continuar\"\n"
              "window ZQRANGO\n"
              "  set 102 \"1.1.\"\n"
              "  set 104 \"\"\n"
              "  press \"Continuar\"\n" +
                  save_pdf("balance_comprobacion_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("BALANCE DE COMPROBACION"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("TOTAL FINAL"), std::string::npos) << pdf;
  // The file holds the trial balance from the group 1.1.: no heading or
  // total of 1., and the final total is the journal's.
  const std::string text = app_test::read_file(folder.file(file));
  EXPECT_NE(text.find("DESDE 1.1."), std::string::npos) << text;
  EXPECT_EQ(text.find("* TOTAL *            ACTIVO"), std::string::npos) << text;
  EXPECT_NE(text.find("* TOTAL *             DISPONIBLE                               2,500,000.00              1,400.00"
                      "                250.50          2,501,149.50"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("TOTAL FINAL" + std::string(26, ' ') + "                 0.00              1,650.50"
                      "              1,650.50                  0.00"),
            std::string::npos)
      << text;
}

// Fees to a third party with income tax withheld at 11 %, posted, then the
// withholding certificate (asked by third party) and the analytic ledger of
// the bank, each to the page preview and its PDF.
TEST(LedgerReportsScenario, TheWithholdingCertificateAndTheAnalyticLedgerReadThePostedFees) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  std::string t =
      "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
      "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
      "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";
  t += "row 5.1.35.35 | NT | 00000001 | 12-01-2026 | | | 00012 | HONORARIOS | 1000 | | | | CON\n";
  t += "row 2.3.65.15 | NT | 00000001 | 12-01-2026 | | | 00012 | RETENCION HONORARIOS | -110 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000001 | 12-01-2026 | | | | PAGO HONORARIOS | -890 | | | | CON\n";
  folder.write_table("PRUEBA/ZQPDTCON.DBF", t);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
  folder.append_to_startup("LPARMIMPNR := \"Oficina\"\r\n");
  auto r = session(folder, true,
                   "  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n"
                   "  menu \"Módulos/Contabilidad/Informes/Retención en la fuente\"\n",
                   "window PACONTABIL\n"
                   "  press \"Sel/Des todos\"\n"
                   "  press \"Contabilizar\"\n"
                   "window MSGINFO\n"
                   "  see \"Asientos contabilizados: 1\"\n"
                   "  press \"Aceptar\"\n" +
                       to_screen() +
                       "window MENUTO\n"
                       "  see \"Ordenar por:\"\n"
                       "  check-layout\n"
                       "  png \"" + png("certificado_orden.png") + "\"\n"
                       "  press \"OK\"\n"
                       "window LEER_DATOS\n"
                       "  see \"Datos para el Certificado\"\n"
                       "  check-layout\n"
                       "  png \"" + png("certificado_criterios.png") + "\"\n"
                       "  press \"Continuar\"\n"
                       "window ZQRANGO\n"
                       "  press \"Continuar\"\n" +
                       save_pdf("retencion_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  std::string pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("RETENCION EN LA FUENTE"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("BASE GRAVABLE"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("800123456-7"), std::string::npos) << pdf;
  // 110.00 withheld at 11 % stands for a base of 1000.00.
  EXPECT_NE(pdf.find("1000.00           -110.00"), std::string::npos) << pdf;
  // The work table was the terminal's and is gone.
  for (const auto& e : fs::recursive_directory_iterator(folder.file("PRUEBA")))
    EXPECT_EQ(e.path().filename().string().find("wor50"), std::string::npos) << e.path();

  r = session(folder, false, "  menu \"Módulos/Contabilidad/Informes/Mayor analítico\"\n",
              to_screen() +
                  "window LEER_DATOS\n"
                  "  see \"Rango de Períodos\"\n"
                  "  set 101 \"0\"\n"
                  "  set 102 \"1\"\n"
                  "  press \"Continuar\"\n"
                  "window ZQRANGO\n"
                  "  set 102 \"1.1.10.05\"\n"
                  "  set 104 \"=\"\n"
                  "  press \"Continuar\"\n" +
                  save_pdf("mayor_analitico_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("MAYOR ANALITICO"), std::string::npos) << pdf;
  // The opening voucher in period 00, the fee in period 01.
  EXPECT_NE(pdf.find("TOTAL PERIODO 00"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("TOTAL PERIODO 01"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("PAGO HONORARIOS"), std::string::npos) << pdf;
}

// The report by a user's format: the installation's output choice gives it
// the output whose part scripts list the accounts; no criteria, no range.
TEST(LedgerReportsScenario, TheReportByAUsersFormatPrintsThroughItsOutputsScripts) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  folder.append_to_startup("LPARMIMPNR := \"Oficina\"\r\n");
  auto r = session(folder, true, "  menu \"Módulos/Contabilidad/Informes/Informe con formato del usuario\"\n",
                   to_screen() + save_pdf("formato_usuario_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const std::string pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("PLAN DE CUENTAS POR FORMATO DEL USUARIO"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("1.1.05.05               CAJA GENERAL"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("BANCOS NACIONALES"), std::string::npos) << pdf;
}

}  // namespace
