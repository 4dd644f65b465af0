// The ledger's reports in the real program: in PRUEBA (opened in period 00
// with 500,000.00 in cash and 2,000,000.00 in the bank) three "NT" vouchers
// (cash, bank, income, expense, liability) are posted from the menu, then
// the journal goes to the page preview, the ledger of 1.1.05.05 asks its criteria
// and shows the account's balance brought forward and its closing, and the
// trial balance from 1.1. goes to a file; what the user reads agrees with
// the posted vouchers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

// Three "NT" vouchers of the accounting area waiting in the pending
// journal, and `more_rows` after them.
void pending_vouchers(const ProgramCopy& folder, const std::string& more_rows = "") {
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
  t += more_rows;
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

// The sign the page preview leaves in the program folder once its PDF is
// saved: the main window waits for it before it closes.
fs::path pdf_saved_sign(const ProgramCopy& folder) { return folder.file("pdf_guardado.hecho"); }

// The page preview that follows the viewer saves the report as a PDF
// beside its spool file.
std::string save_pdf(const ProgramCopy& folder, const std::string& name) {
  return "window PREVIEW\n"
         "  png \"" + png(name) + "\"\n"
         "  press \"Guardar PDF\"\n"
         "window MSGINFO\n"
         "  see \".pdf\"\n"
         "  touch \"" + pdf_saved_sign(folder).string() + "\"\n"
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
// The page preview is not modal either: the main window closes only once
// the preview's PDF is saved, or its closing question would come while the
// preview is still to be answered.
app_test::RunResult session(const ProgramCopy& folder, bool first, const std::string& menus,
                            const std::string& windows) {
  fs::remove(pdf_saved_sign(folder));
  const std::string wait = "  wait-file \"" + pdf_saved_sign(folder).string() + "\"\n";
  const std::string scenario = (first ? app_test::kCreateAdmin : kLogIn) + app_test::kEnterPrueba +
                               u8("window MAIN\n" + menus + wait + "  press \"Cerrar la aplicación\"\n" + windows) +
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
                       to_screen() + save_pdf(folder, "diario_general_preview.png"));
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
                  save_pdf(folder, "libro_auxiliar_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("LIBRO AUXILIAR"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("TOTAL BANCOS NACIONALES"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("| PRESTAMO"), std::string::npos) << pdf;

  // A name of the terminal's folder (the dialog takes 40 characters).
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
                  save_pdf(folder, "balance_comprobacion_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("BALANCE DE COMPROBACION"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("TOTAL FINAL"), std::string::npos) << pdf;
  // The file holds the trial balance from the group 1.1.: no heading or
  // total of 1., and the final total is the journal's.
  const std::string text = app_test::read_file(app_test::report_file(folder, file));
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
TEST(LedgerReportsScenario, TheCertificatesAndTheAnalyticLedgerReadThePostedFees) {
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
                       save_pdf(folder, "retencion_preview.png"));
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
                  save_pdf(folder, "mayor_analitico_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("MAYOR ANALITICO"), std::string::npos) << pdf;
  // The opening voucher in period 00, the fee in period 01.
  EXPECT_NE(pdf.find("TOTAL PERIODO 00"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("TOTAL PERIODO 01"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("PAGO HONORARIOS"), std::string::npos) << pdf;

  // The payments certificate names the third party paid.
  r = session(folder, false, "  menu \"Módulos/Contabilidad/Informes/Pagos a terceros\"\n",
              to_screen() +
                  "window MENUTO\n"
                  "  see \"Ordenar por:\"\n"
                  "  press \"OK\"\n"
                  "window LEER_DATOS\n"
                  "  see \"Datos para el Certificado\"\n"
                  "  press \"Continuar\"\n"
                  "window ZQRANGO\n"
                  "  press \"Continuar\"\n" +
                  save_pdf(folder, "pagos_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("PAGOS A TERCEROS"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("800123456-7"), std::string::npos) << pdf;
}

// The report by a user's format: the installation's output choice gives it
// the output whose part scripts list the accounts; no criteria, no range.
TEST(LedgerReportsScenario, TheReportByAUsersFormatPrintsThroughItsOutputsScripts) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  folder.append_to_startup("LPARMIMPNR := \"Oficina\"\r\n");
  auto r = session(folder, true, "  menu \"Módulos/Contabilidad/Informes/Informe con formato del usuario\"\n",
                   to_screen() + save_pdf(folder, "formato_usuario_preview.png"));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const std::string pdf = newest_pdf_text(folder);
  EXPECT_NE(pdf.find("PLAN DE CUENTAS POR FORMATO DEL USUARIO"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("1.1.05.05               CAJA GENERAL"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("BANCOS NACIONALES"), std::string::npos) << pdf;
}

// ---- every book to a file, its preview and its PDF ------------------------------

// Every amount of a line ("1,650.50", "-400.00"), in cents, left to right;
// account codes ("1.1.05.05") are not amounts.
std::vector<long long> amounts(const std::string& line) {
  std::vector<long long> out;
  for (size_t i = 0; i < line.size();) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (!digit) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == ',' || line[end] == '.')) ++end;
    const std::string token = line.substr(i, end - i);
    const size_t point = token.find('.');
    // An amount has one point and two decimals; an account code has more.
    if (point != std::string::npos && point + 3 == token.size()) {
      std::string digits;
      for (char c : token)
        if (c >= '0' && c <= '9') digits += c;
      const bool negative = i > 0 && line[i - 1] == '-';
      out.push_back(negative ? -std::stoll(digits) : std::stoll(digits));
    }
    i = end;
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty() && l[0] == '\f') l.erase(0, 1);
    out.push_back(l);
    at = end + 1;
  }
  return out;
}

// The first line holding `what`, or "".
std::string line_with(const std::vector<std::string>& lines, const std::string& what) {
  for (const auto& l : lines)
    if (l.find(what) != std::string::npos) return l;
  return {};
}

// The first page of a PDF as another reader lays it out (UTF-8).
std::string pdf_page_one(const fs::path& pdf) {
  std::string text;
  if (FILE* p = ::popen(("pdftotext -f 1 -l 1 -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

// The output choice "Archivo" with the file's name (in the terminal's folder).
std::string to_file(const std::string& file) {
  return "window ALERT\n"
         "  press \"A&rchivo\"\n"
         "window LEER_DATOS\n"
         "  see \"Informe a un archivo\"\n"
         "  set 101 \"" + file + "\"\n"
         "  press \"Continuar\"\n";
}

// The sign the page preview of `file` leaves once it is done with, in the
// program's folder.
std::string done_sign(const ProgramCopy& folder, const std::string& file) {
  return folder.file(file.substr(0, file.rfind('.')) + ".hecho").string();
}

// The page preview of the report: looked at and saved as a PDF beside the
// file; the notice of the PDF signs that the next option may start. The
// previews stay open, tiled side by side: each keeps its controls inside
// however narrow the tiling leaves it.
std::string previewed_and_saved(const ProgramCopy& folder, const std::string& file) {
  const std::string stem = file.substr(0, file.rfind('.'));
  return "window PREVIEW\n"
         "  see \"" + file + "\"\n"
         "  see \"Página 1 de\"\n"
         "  png \"" + png("vista_" + stem + ".png") + "\"\n"
         "  check-layout\n"
         "  press \"Guardar PDF\"\n"
         "window MSGINFO\n"
         "  see \"" + stem + ".pdf\"\n"
         "  touch \"" + done_sign(folder, file) + "\"\n"
         "  press \"Aceptar\"\n";
}

// The range dialog answered with a start and an end.
std::string range(const std::string& from, const std::string& to) {
  return "window ZQRANGO\n"
         "  set 102 \"" + from + "\"\n"
         "  set 104 \"" + to + "\"\n"
         "  press \"Continuar\"\n";
}

// The statement from the chart's roots: no format, "Según Plan de Cuentas",
// the roots as the company keeps them.
std::string from_roots(const std::string& title, const std::string& shot) {
  return "window title \"" + title + "\"\n"
         "  see \"Usando Formato\"\n"
         "  press \"Continuar\"\n"
         "window title \"Modalidad\"\n"
         "  png \"" + png("modalidad.png") + "\"\n"
         "  press \"OK\"\n"
         "window title \"" + title + "\"\n"
         "  png \"" + png(shot) + "\"\n"
         "  check-layout\n"
         "  press \"Continuar\"\n";
}

// Cents as the books print them: "1,234.50", "-0.05".
std::string amount_text(long long cents) {
  const bool negative = cents < 0;
  unsigned long long m = negative ? -static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  char tail[4];
  std::snprintf(tail, sizeof tail, ".%02llu", m % 100);
  std::string whole = std::to_string(m / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
  return (negative ? "-" : "") + whole + tail;
}

// One session in PRUEBA that runs options one after the other: each menu
// item (or bar button and item) with the windows it opens. A report's page
// preview is not modal: the main window waits for its sign (`preview`, the
// report's file) before it starts the next option.
struct Option {
  std::string menus, windows, preview = "";
};
app_test::RunResult options_session(const ProgramCopy& folder, bool first, const std::vector<Option>& options) {
  std::string menus, windows;
  for (const Option& o : options) {
    menus += o.menus;
    if (!o.preview.empty()) menus += "  wait-file \"" + done_sign(folder, o.preview) + "\"\n";
    windows += o.windows;
  }
  const std::string scenario = (first ? app_test::kCreateAdmin : kLogIn) + app_test::kEnterPrueba +
                               u8("window MAIN\n" + menus + "  press \"Cerrar la aplicación\"\n" + windows) +
                               u8(app_test::kAnswerClosingQuestion);
  return app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
}

// The opening balance (SALDO_ANT) of an account in a balance file of the
// company, through its card's balance pointer.
long long opening_of(const ProgramCopy& folder, const std::string& code, const std::string& period) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& chart = w.open(folder.file("PRUEBA/ZQMAE.DBF").string(), "CARDS", {true, true, true});
  double pointer = 0;
  for (chart.go_top(); !chart.eof(); chart.skip(1))
    if (chart.get(chart.field_index("APLICA")).s() == " " &&
        xb::rtrim_text(chart.get(chart.field_index("CODIGO")).s()) == code)
      pointer = chart.get(chart.field_index("APU_DAA")).n();
  w.select(0);
  dbf::WorkArea& b = w.open(folder.file("PRUEBA/ZQDAACON." + period).string(), "OPENING", {true, true, true});
  long long cents = 0;
  if (pointer >= 1) {
    b.go_to(static_cast<uint32_t>(pointer));
    cents = std::llround(b.get(b.field_index("SALDO_ANT")).n() * 100);
  }
  w.close_all();
  return cents;
}

// The trial balance's groups against their accounts: each "* TOTAL *" line
// holds the sums of the account lines printed since its heading.
void expect_groups_sum_their_accounts(const std::vector<std::string>& lines, const std::string& which) {
  struct Open {
    std::string code;
    std::vector<long long> sums = std::vector<long long>(4, 0);
  };
  std::vector<Open> open;
  int closed = 0;
  for (const std::string& l : lines) {
    if (l.empty() || l[0] == ' ' || l[0] == '-' || l[0] == '*' || l.rfind("CODIGO", 0) == 0) {
      if (l.rfind("* TOTAL *", 0) == 0) {
        ASSERT_FALSE(open.empty()) << which << ": a total without its group\n" << l;
        EXPECT_EQ(amounts(l), open.back().sums) << which << ": the group " << open.back().code << "\n" << l;
        open.pop_back();
        ++closed;
      }
      continue;
    }
    const std::string code = l.substr(0, l.find(' '));
    const std::vector<long long> a = amounts(l);
    if (code.back() == '.') {
      open.push_back({code});
    } else if (a.size() == 4) {
      for (auto& g : open)
        for (size_t i = 0; i < 4; ++i) g.sums[i] += a[i];
    }
  }
  EXPECT_GT(closed, 0) << which;
}

TEST(LedgerReportsScenario, EveryBookToAFileAndItsPdfAgreesWithThePostedVouchers) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  pending_vouchers(folder);
  // This terminal prints on a page printer: each report then opens in the
  // page preview, which saves it as a PDF.
  folder.write("CierPto1.ZQ", "LPARMIMPNR := \"Oficina\"\r\n");
  const long long cash_opening = opening_of(folder, "1.1.05.05", "01");

  // A report of the menu: the windows it opens before the output choice,
  // the file, the range, and its preview.
  auto book = [&folder](const std::string& item, const std::string& asks, const std::string& file,
                        const std::string& range_steps = "") -> Option {
    return {"  menu \"Módulos/Contabilidad/Informes/" + item + "\"\n",
            asks + to_file(file) + range_steps + previewed_and_saved(folder, file), file};
  };
  auto r = options_session(folder, true,
                           {{"  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n",
                             "window PACONTABIL\n"
                             "  press \"Sel/Des todos\"\n"
                             "  press \"Contabilizar\"\n"
                             "window MSGINFO\n"
                             "  see \"Asientos contabilizados: 3\"\n"
                             "  press \"Aceptar\"\n"},
                            book("Diario general", "", "diario.txt"),
                            book("Libro auxiliar",
                                 "window LEER_DATOS\n"
                                 "  see \"Digite Criterios\"\n"
                                 "  press \"Continuar\"\n",
                                 "auxiliar.txt", range("1.1.05.05", "="))});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  const struct {
    const char* from;
    const char* file;
  } trials[] = {{"1.", "balance1.txt"}, {"1.1.", "balance11.txt"}, {"1.1.05.", "balance1105.txt"},
                {"1.1.05.05", "balance110505.txt"}};
  std::vector<Option> trial_options;
  for (const auto& t : trials) trial_options.push_back(book("Balance de comprobación", "", t.file, range(t.from, "")));
  r = options_session(folder, false, trial_options);
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  r = options_session(
      folder, false,
      {book("Balance general", from_roots("Balance General", "raices_balance.png"), "general.txt"),
       book("Ganancias y pérdidas", from_roots("Estado de Ganancias y Pérdidas", "raices_resultados.png"),
            "resultados.txt"),
       // The chart window shows the cash account's rows and closes where
       // the ledger closes.
       {"  press \"Cambio de Período\"\n"
        "  menu \"Plan Unico de Cuentas\"\n",
        "window ARBOLLIBAUX\n"
        "  set 101 \"1.\"\n"
        "  keys \"{Right}\"\n"
        "  set 101 \"1.1.\"\n"
        "  keys \"{Right}\"\n"
        "  set 101 \"1.1.05.\"\n"
        "  keys \"{Right}\"\n"
        "  set 101 \"1.1.05.05\"\n"
        "  see \"" + amount_text(cash_opening + 100000) + "\"\n"
        "  png \"" + png("plan_unico_caja.png") + "\"\n"
        "  check-layout\n"
        "  right-click 104\n"
        "  press \"Salir\"\n"
        "window MSGINFO\n"
        "  see \"El Libro Auxiliar quedó en\"\n"
        "  press \"Aceptar\"\n"}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  auto text_of = [&](const std::string& file) { return lines_of(app_test::read_file(app_test::report_file(folder, file))); };
  // What the posted vouchers say, without any report: 1,650.50 each side,
  // income 1,000.00, expenses 250.50; cash moved 1,000.00 in.
  const long long posted = 165050, income = 100000, expenses = 25050, cash_in = 100000;

  // The journal: each voucher and the grand total balance.
  const auto journal = text_of("diario.txt");
  int vouchers = 0;
  for (const auto& l : journal)
    if (l.find("TOTAL DOCUMENTO No.") != std::string::npos) {
      const auto a = amounts(l);
      ASSERT_EQ(a.size(), 2u) << l;
      EXPECT_EQ(a[0], a[1]) << l;
      ++vouchers;
    }
  EXPECT_EQ(vouchers, 3);
  EXPECT_EQ(amounts(line_with(journal, "TOTAL GENERAL")), (std::vector<long long>{posted, posted}));

  // The ledger of the cash account: brought forward from the period's
  // opening, closed at opening + debits - credits.
  const auto ledger = text_of("auxiliar.txt");
  const auto forward = amounts(line_with(ledger, "SALDO  ANTERIOR   -->"));
  ASSERT_EQ(forward.size(), 3u) << app_test::read_file(app_test::report_file(folder, "auxiliar.txt"));
  EXPECT_EQ(forward[2], cash_opening);
  const auto closing = amounts(line_with(ledger, "TOTAL CAJA GENERAL"));
  ASSERT_EQ(closing.size(), 3u) << app_test::read_file(app_test::report_file(folder, "auxiliar.txt"));
  EXPECT_EQ(closing[0], cash_in);
  EXPECT_EQ(closing[1], 0);
  EXPECT_EQ(closing[2], cash_opening + closing[0] - closing[1]);

  // The trial balances: each group is its accounts; from 1. the final total
  // is the journal's, and deeper starts show no group above the start.
  for (const auto& t : trials) {
    SCOPED_TRACE(t.from);
    const auto trial = text_of(t.file);
    expect_groups_sum_their_accounts(trial, t.file);
    const auto final_total = amounts(line_with(trial, "TOTAL FINAL"));
    ASSERT_EQ(final_total.size(), 4u);
    EXPECT_EQ(final_total[3], final_total[0] + final_total[1] - final_total[2]);
    if (std::string(t.from) == "1.") {
      EXPECT_EQ(final_total[1], posted);
      EXPECT_EQ(final_total[2], posted);
    } else {
      EXPECT_EQ(line_with(trial, "* TOTAL *" + std::string(12, ' ') + "ACTIVO "), "") << "no total of 1.";
    }
    EXPECT_EQ(line_with(trial, "DIFERENCIA"), "");
  }

  // The statements from the roots: the result is income minus expenses;
  // assets are liabilities, equity and that result.
  const auto sheet = text_of("general.txt");
  const auto result = amounts(line_with(sheet, "RESULTADO DEL PERIODO"));
  ASSERT_FALSE(result.empty()) << app_test::read_file(app_test::report_file(folder, "general.txt"));
  EXPECT_EQ(result.back(), income - expenses);
  const auto assets = amounts(line_with(sheet, "TOTAL ACTIVO"));
  const auto right_side = amounts(line_with(sheet, "TOTAL PATRIMONIO"));
  ASSERT_FALSE(assets.empty() || right_side.empty()) << app_test::read_file(app_test::report_file(folder, "general.txt"));
  EXPECT_EQ(assets.back(), right_side.back()) << "assets = liabilities + equity + result";
  // The right side is the liabilities and the equity groups, the result
  // carried in its group.
  long long right_parts = 0;
  bool after_liabilities = false;
  for (const auto& l : sheet) {
    if (l.find("TOTAL PATRIMONIO") != std::string::npos) break;
    if (l.find("TOTAL PASIVO") != std::string::npos) {
      right_parts += amounts(l).back();
      after_liabilities = true;
    } else if (after_liabilities && l.rfind("     TOTAL ", 0) == 0) {
      right_parts += amounts(l).back();
    }
  }
  EXPECT_EQ(right_parts, right_side.back());
  const auto statement = text_of("resultados.txt");
  const auto pl_result = amounts(line_with(statement, "RESULTADO DEL PERIODO"));
  ASSERT_FALSE(pl_result.empty()) << app_test::read_file(app_test::report_file(folder, "resultados.txt"));
  EXPECT_EQ(pl_result.back(), income - expenses);

  // The chart window's listing of the cash account holds the ledger's rows:
  // each voucher with its amount, and the closing balance.
  const std::string chart_rows = pdf_page_one(folder.file("PRUEBA/ABCDEFGH.001/Report.pdf"));
  for (const char* want : {"SALDO ANTERIOR", "NT 00000001", "VENTA DE CONTADO", "1,000.00"})
    EXPECT_NE(chart_rows.find(want), std::string::npos) << want << "\n" << chart_rows;
  EXPECT_NE(chart_rows.find(amount_text(closing[2])), std::string::npos) << chart_rows;

  // The first page of each PDF, read by another program: the title and a
  // line with the same figures as the file, the last one (at the right edge
  // of the trial balance's 141 columns) included.
  const struct {
    const char* file;
    const char* title;
    const char* line;
  } pdfs[] = {{"diario.pdf", "DIARIO GENERAL", "TOTAL GENERAL"},
              {"auxiliar.pdf", "LIBRO AUXILIAR", "TOTAL CAJA GENERAL"},
              {"balance1.pdf", "BALANCE DE COMPROBACION", "CAJA GENERAL"},
              {"balance11.pdf", "BALANCE DE COMPROBACION", "CAJA GENERAL"},
              {"balance1105.pdf", "BALANCE DE COMPROBACION", "CAJA GENERAL"},
              {"balance110505.pdf", "BALANCE DE COMPROBACION", "CAJA GENERAL"},
              {"general.pdf", "BALANCE GENERAL", "TOTAL ACTIVO"},
              {"resultados.pdf", "ESTADO DE GANANCIAS", "TOTAL INGRESOS"}};
  for (const auto& p : pdfs) {
    SCOPED_TRACE(p.file);
    const std::string page = pdf_page_one(app_test::report_file(folder, p.file));
    EXPECT_NE(page.find(p.title), std::string::npos) << page;
    const std::string txt = std::string(p.file).substr(0, std::string(p.file).rfind('.')) + ".txt";
    const std::string printed = line_with(text_of(txt), p.line);
    ASSERT_FALSE(printed.empty());
    // The same figures, the last one included, on the PDF's line.
    EXPECT_EQ(amounts(line_with(lines_of(page), p.line)), amounts(printed)) << page;
  }
}

// A line of the pending journal as the test reads it from the file.
struct PendingLine {
  std::string code, voucher, detail, area;
  long long cents = 0;
};

std::vector<PendingLine> pending_lines(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTCON.DBF").string(), "PENDING", {true, true, true});
  auto text = [&p](const char* field) { return xb::rtrim_text(p.get(p.field_index(field)).s()); };
  std::vector<PendingLine> out;
  for (p.go_top(); !p.eof(); p.skip(1))
    if (!p.deleted())
      out.push_back({text("CODIGO"), text("COMPROBA"), text("DETALLE"), text("DPTO"),
                     std::llround(p.get(p.field_index("MONTO")).n() * 100)});
  w.close_all();
  return out;
}

// The pending vouchers from the ledger's transactions menu, nothing posted:
// the page preview's PDF reads every pending line of the accounting area
// in its column, each voucher's totals and the grand total as the pending
// journal holds them; a voucher that waits for the receivables' posting
// run in the same file is not listed.
TEST(LedgerReportsScenario, ThePendingVouchersPrintFromTheMenuAsThePendingJournalHoldsThem) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  pending_vouchers(folder,
                   "row 1.3.05.05 | IN | 00000009 | 12-01-2026 | | | | ABONO DE CLIENTE | -300 | | | | COB\n"
                   "row 1.1.05.05 | IN | 00000009 | 12-01-2026 | | | | ABONO DE CLIENTE | 300 | | | | COB\n");
  folder.write("CierPto1.ZQ", "LPARMIMPNR := \"Oficina\"\r\n");
  const std::string file = "pendientes.txt";
  const auto r = options_session(folder, true,
                                 {{"  menu \"Módulos/Contabilidad/Transacciones/Asientos pendientes\"\n",
                                   to_file(file) + previewed_and_saved(folder, file), file}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // Printing posts nothing: the pending journal holds all its lines.
  const std::vector<PendingLine> pending = pending_lines(folder);
  ASSERT_EQ(pending.size(), 8u);
  const std::string pdf = pdf_page_one(app_test::report_file(folder, "pendientes.pdf"));
  const auto page = lines_of(pdf);
  EXPECT_NE(pdf.find("ASIENTOS PENDIENTES"), std::string::npos) << pdf;
  std::map<std::string, std::pair<long long, long long>> totals;  // voucher: debits, credits
  long long debits = 0, credits = 0;
  size_t debit_end = 0, credit_end = 0;  // where the amounts of either column end
  for (const PendingLine& l : pending) {
    SCOPED_TRACE(l.voucher + " " + l.code);
    std::string printed;
    for (const auto& p : page)
      if (p.find(l.code) != std::string::npos && p.find(l.detail) != std::string::npos) printed = p;
    if (l.area != "CON") {
      EXPECT_EQ(printed, "") << "another area's line";
      continue;
    }
    ASSERT_NE(printed, "") << pdf;
    EXPECT_EQ(amounts(printed), std::vector<long long>{std::llabs(l.cents)}) << printed;
    const size_t end = printed.find_last_of("0123456789") + 1;
    if (l.cents > 0) {
      debit_end = end;
      totals[l.voucher].first += l.cents;
      debits += l.cents;
    } else {
      credit_end = end;
      totals[l.voucher].second -= l.cents;
      credits -= l.cents;
    }
  }
  EXPECT_GT(credit_end, debit_end) << "credits print in the column after the debits'\n" << pdf;
  ASSERT_EQ(totals.size(), 3u);
  for (const auto& [voucher, sums] : totals)
    EXPECT_EQ(amounts(line_with(page, "TOTAL DOCUMENTO No. " + voucher)),
              (std::vector<long long>{sums.first, sums.second}))
        << voucher << "\n" << pdf;
  EXPECT_EQ(amounts(line_with(page, "TOTAL GENERAL")), (std::vector<long long>{debits, credits})) << pdf;
  EXPECT_EQ(line_with(page, "00000009"), "") << pdf;
}

}  // namespace

// The chart, the level-3 groups' balances, the period summary and the cash
// daybook, each from the menu to a file,
// its page preview and its PDF: the PDF reads as the file does, the widest
// line (141 columns) whole.
TEST(LedgerReportsScenario, TheChartThePeriodSummaryAndTheDaybooksReadWholeInTheirPdf) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  pending_vouchers(folder);
  folder.write("CierPto1.ZQ", "LPARMIMPNR := \"Oficina\"\r\n");
  auto book = [&folder](const std::string& item, const std::string& file, const std::string& asks = "") -> Option {
    return {"  menu \"Módulos/Contabilidad/Informes/" + item + "\"\n",
            to_file(file) + asks + range("", "") + previewed_and_saved(folder, file), file};
  };
  // The period summary runs over the periods 00 to 01 it proposes.
  const std::string periods = "window title \"Rango de Períodos\"\n"
                              "  press \"C&ontinuar\"\n";
  const Option post = {"  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n",
                       "window PACONTABIL\n"
                       "  press \"Sel/Des todos\"\n"
                       "  press \"Contabilizar\"\n"
                       "window MSGINFO\n"
                       "  see \"Asientos contabilizados: 3\"\n"
                       "  press \"Aceptar\"\n"};
  const auto r = options_session(folder, true,
                                 {post, book("Plan de cuentas", "plan.txt"), book("Mayor y balances", "mayor.txt"),
                                  book("Resumen de períodos", "resumen.txt", periods), book("Caja diario", "caja.txt")});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const struct {
    const char* file;
    const char* title;
    const char* line;  // a line whose last amount must reach the PDF
  } books[] = {{"plan.txt", "PLAN DE CUENTAS", "1.1.05.05"},
               {"mayor.txt", "MAYOR Y BALANCES", "TOTAL FINAL"},
               {"resumen.txt", "RESUMEN DE PERIODOS", "TOTAL"},
               {"caja.txt", "CAJA DIARIO", "TOTAL"}};
  for (const auto& b : books) {
    SCOPED_TRACE(b.file);
    const std::string stem = std::string(b.file).substr(0, std::string(b.file).rfind('.'));
    const std::string pdf = pdf_page_one(app_test::report_file(folder, stem + ".pdf"));
    EXPECT_NE(pdf.find(b.title), std::string::npos) << pdf;
    const std::string printed = xb::alltrim_text(line_with(lines_of(app_test::read_file(app_test::report_file(folder, b.file))), b.line));
    ASSERT_FALSE(printed.empty()) << app_test::read_file(app_test::report_file(folder, b.file));
    // The line's last word (the widest column) is on the page, not cut.
    const std::string last_word = printed.substr(printed.rfind(' ') + 1);
    EXPECT_NE(pdf.find(last_word), std::string::npos) << last_word << "\n" << pdf;
  }
}
