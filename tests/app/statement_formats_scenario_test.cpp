// Statements by format in the real program. PRUEBA posts vouchers; a second
// company, a copy of PRUEBA with only some of them, joins the catalogue; a
// consolidated balance sheet over both shows each company's balance on its
// line and their sum as the total, a folder outside the catalogue counts 0;
// PRUEBA, chosen again, posts into its own books and prints them. PRUEBA's own
// formats print a balance sheet and a profit and loss (golden text), and the
// abbreviations dictionary opens in its grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;

const char* const kPendingFields =
    "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
    "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
    "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";

void pending(const ProgramCopy& folder, const std::string& rows) {
  folder.write_table("PRUEBA/ZQPDTCON.DBF", kPendingFields + rows);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
}

// The second company's vouchers, posted in PRUEBA before it is copied.
const char* const kSharedVouchers =
    "row 1.1.05.05 | NT | 00000011 | 03-01-2026 | | | | APORTE EN EFECTIVO | 500 | | | | CON\n"
    "row 2.2.05.05 | NT | 00000011 | 03-01-2026 | | | | APORTE EN EFECTIVO | -500 | | | | CON\n";
// PRUEBA's own: a sale, a payroll, a loan.
const char* const kPruebaVouchers =
    "row 1.1.05.05 | NT | 00000001 | 05-01-2026 | | | | VENTA DE CONTADO | 1000 | | | | CON\n"
    "row 4.1.35.05 | NT | 00000001 | 05-01-2026 | | | | VENTA DE CONTADO | -1000 | | | | CON\n"
    "row 5.1.05.06 | NT | 00000002 | 10-01-2026 | | | | PAGO DE NOMINA | 250.5 | | | | CON\n"
    "row 1.1.10.05 | NT | 00000002 | 10-01-2026 | | | | PAGO DE NOMINA | -250.5 | | | | CON\n"
    "row 1.1.10.05 | NT | 00000003 | 20-01-2026 | | | | PRESTAMO | 400 | | | | CON\n"
    "row 2.2.05.05 | NT | 00000003 | 20-01-2026 | | | | PRESTAMO | -400 | | | | CON\n";

std::string png(const std::string& name) {
  const fs::path dir = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(dir);
  return (dir / name).string();
}

const std::string kLogIn =
    "window DLG_PASSWORD\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  press \"Ingresar\"\n";
const char* const kNoPagePrinter =
    "window MSGALERT\n"
    "  see \"Debe seleccionar Impresora Normal\"\n"
    "  press \"Aceptar\"\n";

app_test::RunResult session(const ProgramCopy& folder, bool first, const std::string& menus,
                            const std::string& windows) {
  const std::string scenario = (first ? app_test::kCreateAdmin : kLogIn) + app_test::kEnterPrueba +
                               u8("window MAIN\n" + menus + "  press \"Cerrar la aplicación\"\n" + windows) +
                               u8(app_test::kAnswerClosingQuestion);
  return app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
}

const std::string kPostAll =
    "  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n";
std::string posted(int vouchers) {
  return "window PACONTABIL\n"
         "  press \"Sel/Des todos\"\n"
         "  press \"Contabilizar\"\n"
         "window MSGINFO\n"
         "  see \"Asientos contabilizados: " + std::to_string(vouchers) + "\"\n"
         "  press \"Aceptar\"\n";
}

// The output to a file of the terminal's folder, its notice and the viewer.
std::string to_file(const std::string& file) {
  return "window ALERT\n"
         "  press \"A&rchivo\"\n"
         "window LEER_DATOS\n"
         "  set 101 \"" + file + "\"\n"
         "  press \"Continuar\"\n";
}

// The balance sheet option of the ledger, by the user's format `name`.
std::string balance_sheet_by_format(const std::string& name) {
  return "window LEER_DATOS\n"
         "  see \"Usando Formato <S,N>\"\n"
         "  press \"Continuar\"\n"
         "window title \"Modalidad\"\n"
         "  set 101 1\n"
         "  press \"OK\"\n"
         "window NOMBAL2\n"
         "  set 102 \"" + name + "\"\n"
         "  press \"Aceptar\"\n";
}

// The closing balance (opening + debits - credits) of the accounting card
// `code` in the company folder's balances of period 01, in cents, read
// from the tables without the program.
long long closing(const ProgramCopy& folder, const std::string& company, const std::string& code) {
  dbf::WorkAreas& w = dbf::workareas();
  dbf::OpenOptions o;
  o.new_area = true;
  o.read_only = true;
  dbf::WorkArea& chart = w.open(folder.file(company + "/ZQMAE.DBF").string(), "CARTA", o);
  double record = 0;
  for (chart.go_top(); !chart.eof(); chart.skip(1))
    if (chart.get(chart.field_index("APLICA")).s() == " " &&
        xb::alltrim_text(chart.get(chart.field_index("CODIGO")).s()) == code)
      record = chart.get(chart.field_index("APU_DAA")).n();
  w.close(chart.number());
  EXPECT_GT(record, 0) << company << " " << code;
  dbf::WorkArea& b = w.open(folder.file(company + "/ZQDAACON.01").string(), "SALDOS01", o);
  b.go_to(static_cast<uint32_t>(record));
  auto cents = [&](const char* f) { return std::llround(b.get(b.field_index(f)).n() * 100); };
  const long long c = cents("SALDO_ANT") + cents("DEBITOS") - cents("CREDITOS");
  w.close(b.number());
  return c;
}

// The last amount of the file's line holding `text`, in cents.
long long amount_on(const std::string& report, const std::string& text) {
  const size_t at = report.find(text);
  EXPECT_NE(at, std::string::npos) << text << "\n" << report;
  if (at == std::string::npos) return -1;
  const std::string line = report.substr(at, report.find('\n', at) - at);
  const size_t end = line.find_last_of("0123456789");
  const size_t start = line.find_last_of(' ', end);
  std::string digits;
  bool negative = false;
  for (size_t i = start + 1; i <= end; ++i) {
    if (line[i] == '-') negative = true;
    if (line[i] >= '0' && line[i] <= '9') digits += line[i];
  }
  return (negative ? -1 : 1) * std::stoll(digits);
}

TEST(StatementFormatsScenario, AConsolidatedBalanceSheetAddsEachCompanysBooksAndPruebaKeepsItsOwn) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  pending(folder, kSharedVouchers);
  auto r = session(folder, true, kPostAll, posted(1));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // The second company: PRUEBA as it is now, in the catalogue by its side.
  fs::copy(folder.file("PRUEBA"), folder.file("SEGUNDA"), fs::copy_options::recursive);
  folder.write_table("ZQCTL.ORG",
                     "field EMPRESA C 45\nfield CAMINO C 30\nfield TIP_INV C 1\nfield ULT_PER C 2\nfield FECHA_INI D 8\n"
                     "row EMPRESA DE PRUEBA | PRUEBA\\\\ | P | 01 | 01-01-2026\n"
                     "row SEGUNDA EMPRESA | SEGUNDA\\\\ | P | 01 | 01-01-2026\n");
  pending(folder, kPruebaVouchers);
  r = session(folder, false, kPostAll, posted(3));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // A consolidated balance sheet: each company's cash and banks and its
  // liabilities, a line asked while printing, a folder outside the
  // catalogue.
  folder.write_table("ZQBALCON.DBF", "field NOMBAL C 8\nfield APLICA C 8\nrow CONSOL |\n");
  folder.write_table("CONSOL.DBF",
                     "field NIVEL N 2\nfield DIRECTORIO C 30\nfield CODIGO C 21\nfield NOMBRE C 40\nfield VALOR N 17 2\n"
                     "row 1 | | | ACTIVO CONSOLIDADO | 0\n"
                     "row 2 | PRUEBA\\\\ | 1.1. | DISPONIBLE EMPRESA DE PRUEBA | 0\n"
                     "row 2 | SEGUNDA\\\\ | 1.1. | DISPONIBLE SEGUNDA EMPRESA | 0\n"
                     "row 2 | | @ | OTROS ACTIVOS | 0\n"
                     "row 1 | | | PASIVO CONSOLIDADO | 0\n"
                     "row 2 | PRUEBA\\\\ | 2.- | PASIVO EMPRESA DE PRUEBA | 0\n"
                     "row 2 | SEGUNDA\\\\ | 2.- | PASIVO SEGUNDA EMPRESA | 0\n"
                     "row 2 | OTRA\\\\ | 2.- | PASIVO DE OTRA CARPETA | 0\n");
  // Each company's books before the consolidated print, read without the
  // program.
  const long long cash_prueba = closing(folder, "PRUEBA", "1.1."), cash_second = closing(folder, "SEGUNDA", "1.1.");
  const long long debt_prueba = closing(folder, "PRUEBA", "2."), debt_second = closing(folder, "SEGUNDA", "2.");

  // A voucher waits in PRUEBA: posted once PRUEBA is chosen again after the
  // consolidated print, it must land in PRUEBA's books.
  pending(folder, "row 1.1.05.05 | NT | 00000004 | 25-01-2026 | | | | VENTA | 100 | | | | CON\n"
                  "row 4.1.35.05 | NT | 00000004 | 25-01-2026 | | | | VENTA | -100 | | | | CON\n");
  r = session(folder, false,
              "  menu \"Empresa/Impresión de estados consolidados\"\n" + kPostAll,
              "window title \"Impresión de\"\n"
              "  set 101 1\n"
              "  press \"OK\"\n"
              "window NOMBAL2\n"
              "  see \"Período\"\n"
              "  set 102 \"CONSOL\"\n"
              "  set 106 \"01\"\n"
              "  check-layout\n"
              "  png \"" + png("nombal2_consolidado.png") + "\"\n"
              "  press \"Aceptar\"\n" +
                  to_file("consolidado.txt") +
                  "window PEDIRVALOR\n"
                  "  see \"OTROS ACTIVOS:\"\n"
                  "  set 102 \"75.25\"\n"
                  "  check-layout\n"
                  "  png \"" + png("pedir_valor.png") + "\"\n"
                  "  press \"Aceptar\"\n"
                  "window MSGALERT\n"
                  "  see \"OTRA\"\n"
                  "  see \"no está en el catálogo de empresas\"\n"
                  "  press \"Aceptar\"\n" +
                  kNoPagePrinter +
                  "window LEAME\n"
                  "  see \"ACTIVO CONSOLIDADO\"\n"
                  "window SelecEmpr\n"
                  "  set 101 1\n"
                  "  press \"Aceptar\"\n" +
                  posted(1));
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  r = session(folder, false, "  menu \"Módulos/Contabilidad/Informes/Balance general\"\n",
              balance_sheet_by_format("BALANCE") + to_file("balance_prueba.txt") + kNoPagePrinter +
                  "window LEAME\n"
                  "  see \"ACTIVO\"\n");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  const std::string consolidated = app_test::read_file(app_test::report_file(folder, "consolidado.txt"));
  EXPECT_NE(cash_prueba, cash_second);
  EXPECT_EQ(amount_on(consolidated, "DISPONIBLE EMPRESA DE PRUEBA"), cash_prueba);
  EXPECT_EQ(amount_on(consolidated, "DISPONIBLE SEGUNDA EMPRESA"), cash_second);
  EXPECT_EQ(amount_on(consolidated, "OTROS ACTIVOS"), 7525);
  EXPECT_EQ(amount_on(consolidated, "TOTAL ACTIVO CONSOLIDADO"), cash_prueba + cash_second + 7525);
  EXPECT_EQ(amount_on(consolidated, "PASIVO EMPRESA DE PRUEBA"), -debt_prueba);
  EXPECT_EQ(amount_on(consolidated, "PASIVO SEGUNDA EMPRESA"), -debt_second);
  EXPECT_EQ(amount_on(consolidated, "PASIVO DE OTRA CARPETA"), 0);
  EXPECT_EQ(amount_on(consolidated, "TOTAL PASIVO CONSOLIDADO"), -(debt_prueba + debt_second));
  EXPECT_NE(consolidated.find("PERIODO 01"), std::string::npos) << consolidated;

  // Back in PRUEBA, the voucher posted after the print is in PRUEBA's
  // books and not in the other company's; PRUEBA's balance sheet reads them.
  EXPECT_EQ(closing(folder, "PRUEBA", "1.1."), cash_prueba + 10000);
  EXPECT_EQ(closing(folder, "SEGUNDA", "1.1."), cash_second);
  const std::string own = app_test::read_file(app_test::report_file(folder, "balance_prueba.txt"));
  EXPECT_EQ(amount_on(own, "TOTAL DISPONIBLE"), cash_prueba + 10000) << own;
  EXPECT_EQ(amount_on(own, "PASIVO" + std::string(35, ' ')), -debt_prueba) << own;
  EXPECT_EQ(amount_on(own, "TOTAL PASIVO Y PATRIMONIO"), amount_on(own, "TOTAL ACTIVO")) << own;
}

}  // namespace

namespace {

// "Usando Formato" S after a statement by PRUEBA's balance-sheet format:
// each line of the format goes through the installation's output script,
// with the amount the statement left on it.
TEST(StatementFormatsScenario, UsingAFormatPrintsItsLinesWithTheAmountsTheStatementKept) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  pending(folder, kPruebaVouchers);
  const std::string menu = "  menu \"Módulos/Contabilidad/Informes/Balance general\"\n";
  auto r = session(folder, true, kPostAll + menu,
                   posted(3) + balance_sheet_by_format("BALANCE") + to_file("balance.txt") + kNoPagePrinter +
                       "window LEAME\n"
                       "  see \"ACTIVO\"\n");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  r = session(
      folder, false, menu,
      std::string("window LEER_DATOS\n") +
          "  see \"Usando Formato <S,N>\"\n"
          "  set 101 \"S\"\n"
          "  press \"Continuar\"\n"
          "window NOMBAL1\n"
          "  set 102 \"BALANCE\"\n"
          "  press \"Aceptar\"\n" +
          to_file("lineas.txt") + kNoPagePrinter +
          "window LEAME\n"
          "  see \"DISPONIBLE\"\n");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const std::string statement = app_test::read_file(app_test::report_file(folder, "balance.txt"));
  const std::string lines = app_test::read_file(app_test::report_file(folder, "lineas.txt"));
  EXPECT_NE(lines.find("BALANCE GENERAL AL"), std::string::npos) << lines;
  EXPECT_NE(lines.find(std::string(7, ' ') + "DISPONIBLE"), std::string::npos) << lines;
  EXPECT_EQ(amount_on(lines, "CAJA"), amount_on(statement, "CAJA")) << lines << statement;
  EXPECT_EQ(amount_on(lines, "BANCOS"), amount_on(statement, "BANCOS")) << lines;
  EXPECT_EQ(amount_on(lines, "DISPONIBLE"), amount_on(statement, "TOTAL DISPONIBLE")) << lines;
  EXPECT_NE(amount_on(lines, "CAJA"), 0);
}

// The profit and loss by PRUEBA's format on a terminal with a page printer:
// the page preview saves it as a PDF whose text is the statement's.
TEST(StatementFormatsScenario, TheProfitAndLossByFormatIsSavedAsAPdf) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ProgramCopy folder;
  pending(folder, kPruebaVouchers);
  folder.write("CierPto1.ZQ", "LPARMIMPNR := \"Oficina\"\r\n");
  // The preview stays open after the option returns: the program is closed
  // once the PDF is saved.
  const std::string saved = folder.file("pdf_guardado").string();
  const std::string steps =
      "window MAIN\n" + kPostAll + "  menu \"Módulos/Contabilidad/Informes/Ganancias y pérdidas\"\n" +
      "  wait-file \"" + saved + "\"\n"
      "  press \"Cerrar la aplicación\"\n" + posted(3) +
      "window LEER_DATOS\n"
      "  see \"Usando Formato <S,N>\"\n"
      "  press \"Continuar\"\n"
      "window title \"Modalidad\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window NOMBAL3\n"
      "  set 102 \"GANANCIA\"\n"
      "  set 106 \"01-01-2026\"\n"
      "  set 108 \"31-01-2026\"\n"
      "  check-layout\n"
      "  png \"" + png("nombal3.png") + "\"\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  press \"Pantalla\"\n"
      "window PREVIEW\n"
      "  see \"Página 1 de 1\"\n"
      "  png \"" + png("ganancias_por_formato.png") + "\"\n"
      "  press \"Guardar PDF\"\n"
      "window MSGINFO\n"
      "  see \".pdf\"\n"
      "  touch \"" + saved + "\"\n"
      "  press \"Aceptar\"\n";
  const auto r = app_test::run_zq(
      folder, {app_test::kCreateAdmin + app_test::kEnterPrueba + u8(steps) + u8(app_test::kAnswerClosingQuestion),
               {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  fs::path pdf;
  for (const auto& e : fs::recursive_directory_iterator(folder.file("PRUEBA")))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty()) << r.transcript;
  std::string text;
  if (FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
  }
  for (const char* want : {"EMPRESA DE PRUEBA", "HASTA 31-01-26", "OPERACIONALES", "1,000.00", "TOTAL GASTOS Y COSTOS",
                           "-250.50", "UTILIDAD DEL PERIODO"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// The abbreviations in their grid: a key another row has is refused.
TEST(StatementFormatsScenario, TheAbbreviationsGridRefusesAKeyAnotherRowHas) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const auto r = session(folder, true, "  menu \"Empresa/Abreviaturas\"\n",
                         "window ZQEDCTRA3\n"
                         "  see \"Abreviaturas\"\n"
                         "  see \"Detalle Abreviatura\"\n"
                         "  see \"NOTA DE CONTABILIDAD\"\n"
                         "  check-layout\n"
                         "  png \"" + png("abreviaturas.png") + "\"\n"
                         "  top 101\n"
                         "  focus 101\n"
                         "  keys \"{Enter}NT{Enter}\"\n"
                         "  keys \"{Esc}\"\n"
                         "  press \"Terminar\"\n"
                         "window MSGSTOP\n"
                         "  see \"Registro ya existe.\"\n"
                         "  press \"Aceptar\"\n");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
}

}  // namespace

namespace {

// DIR_KEY from a script: the company choice, titled " Empresas ", stores
// the folder chosen and remembers it for the terminal; the consolidated
// line's picker starts on the folder its variable holds.
TEST(StatementFormatsScenario, ScriptsPickACompanyFolderWithDirKey) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("ZQCTL.ORG",
                     "field EMPRESA C 45\nfield CAMINO C 30\nfield TIP_INV C 1\nfield ULT_PER C 2\nfield FECHA_INI D 8\n"
                     "row EMPRESA DE PRUEBA | PRUEBA\\\\ | P | 01 | 01-01-2026\n"
                     "row SEGUNDA EMPRESA | SEGUNDA\\\\ | P | 01 | 01-01-2026\n");
  // Run once the company is entered.
  folder.write("CierPto1.ZQ",
               "PUBLIC XCAM := \"\"\r\n"
               "DIR_KEY(\"ZQESCOGE\", NIL, \"XCAM\")\r\n"
               "MEMOWRIT(\"empresa.txt\", XCAM)\r\n"
               "PUBLIC XLINEA := \"PRUEBA\\\"\r\n"
               "DIR_KEY(\"ZQINI41\", NIL, \"XLINEA\")\r\n"
               "MEMOWRIT(\"linea.txt\", XLINEA)\r\n");
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window title \"Empresas\"\n"
                                  "  see \"SEGUNDA EMPRESA\"\n"
                                  "  check-layout\n"
                                  "  png \"" + png("dir_key.png") + "\"\n"
                                  "  set 101 \"SEGUNDA\"\n"
                                  "  press \"Salir\"\n"
                                  "window title \"Cuentas del Balance Consolidado\"\n"
                                  "  press \"Salir\"\n"
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n") +
                               u8(app_test::kAnswerClosingQuestion);
  const auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(xb::rtrim_text(app_test::memowrit_text(folder, "empresa.txt")), "SEGUNDA\\");
  EXPECT_EQ(xb::rtrim_text(app_test::memowrit_text(folder, "linea.txt")), "PRUEBA\\");
  const std::string remembered = app_test::read_file(folder.file("PRUEBA/genercla/ABCDEFGH.001/zqCamino.mem"));
  EXPECT_NE(remembered.find("SEGUNDA"), std::string::npos);
}

}  // namespace
