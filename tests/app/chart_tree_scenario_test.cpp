// The chart tree in the real program: two vouchers on the cash account are
// posted, then "Plan Unico de Cuentas" (the bar's period pop-up) shows the
// chart as a tree; opening 1., 1.1., 1.1.05. and choosing 1.1.05.05 shows
// its movements after its opening balance, and a right click on them
// prints the account's ledger. The picker of further reports runs the
// chosen entry's script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
namespace fs = std::filesystem;

// 1.1.05.05 opens period 01 with 500 (800 debited and 300 credited before).
void opening_balance_of_cash(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& m = w.open(folder.file("PRUEBA/ZQMAE.DBF").string(), "CARDS", {true, true, true});
  uint32_t record = 0;
  for (m.go_top(); !m.eof(); m.skip(1))
    if (m.get(m.field_index("APLICA")).s() == " " && m.get(m.field_index("CODIGO")).s().rfind("1.1.05.05 ", 0) == 0)
      record = static_cast<uint32_t>(m.get(m.field_index("APU_DAA")).n());
  w.close(m.number());
  ASSERT_GT(record, 0u) << "PRUEBA has no card 1.1.05.05";
  w.select(0);
  dbf::WorkArea& b = w.open(folder.file("PRUEBA/ZQDAACON.01").string(), "SALDOS", {true, true, false});
  b.go_to(record);
  ASSERT_TRUE(b.lock_record());
  b.put(b.field_index("SALDO_ANT"), xb::Value::num(500, 18, 2));
  b.put(b.field_index("DEBITO_ACC"), xb::Value::num(800, 18, 2));
  b.commit();
  w.close(b.number());
}

// Two vouchers waiting to be posted: 200 into the cash account and 50 out.
void pending_vouchers(const ProgramCopy& folder) {
  std::string t =
      "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
      "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
      "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";
  t += "row 1.1.05.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | CONSIGNACION CAJA | 200 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | CONSIGNACION CAJA | -200 | | | | CON\n";
  t += "row 1.1.05.05 | NT | 00000008 | 16-01-2026 | EC | 2 | 00012 | PAGO DE CAJA | -50 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000008 | 16-01-2026 | EC | 2 | 00012 | PAGO DE CAJA | 50 | | | | CON\n";
  folder.write_table("PRUEBA/ZQPDTCON.DBF", t);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
}

std::string pdf_text(const fs::path& pdf) {
  const fs::path txt = pdf.string() + ".txt";
  const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return app_test::read_file(txt);
}

TEST(ChartTreeScenario, TheChartShowsAnAccountsMovementsAfterItsOpeningAndPrintsThem) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  opening_balance_of_cash(folder);
  pending_vouchers(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(
      "window MAIN\n"
      "  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n"
      "  press \"Cambio de Período\"\n"
      "  menu \"Plan Unico de Cuentas\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window PACONTABIL\n"
      "  press \"Sel/Des todos\"\n"
      "  press \"Contabilizar\"\n"
      "window MSGINFO\n"
      "  see \"Asientos contabilizados: 2\"\n"
      "  press \"Aceptar\"\n"
      "window ARBOLLIBAUX\n"
      "  see \"Plan Unico de Cuentas\"\n"
      "  see \"Libro Auxiliar  -  [ \"\n"
      "  see \"ACTIVO\"\n"
      "  png \"" + (shots / "chart_tree_closed.png").string() + "\"\n"
      "  check-layout\n"
      "  set 101 \"1.\"\n"
      "  keys \"{Right}\"\n"
      "  set 101 \"1.1.\"\n"
      "  keys \"{Right}\"\n"
      "  set 101 \"1.1.05.\"\n"
      "  keys \"{Right}\"\n"
      "  see \"CAJA GENERAL\"\n"
      "  set 101 \"1.1.05.05\"\n"
      "  see \"Débitos:\"\n"
      "  see \"1,000.00\"\n"
      "  see \"350.00\"\n"
      "  see \"650.00\"\n"
      "  png \"" + (shots / "chart_tree_account.png").string() + "\"\n"
      "  check-layout\n"
      "  right-click 104\n"
      "  press \"Salir\"\n"
      "window MSGINFO\n"
      "  see \"El Libro Auxiliar quedó en\"\n"
      "  press \"Aceptar\"\n"
      + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The listing holds the opening row, both movements with their running
  // balance, and the title.
  const fs::path pdf = folder.file("PRUEBA/ABCDEFGH.001/Report.pdf");
  ASSERT_TRUE(fs::exists(pdf)) << r.transcript;
  const std::string text = pdf_text(pdf);
  if (text.empty()) GTEST_SKIP() << "pdftotext could not read the listing";
  for (const char* want : {"Libro Auxiliar", "SALDO ANTERIOR", "NT 00000007", "CONSIGNACION CAJA", "700.00",
                           "PAGO DE CAJA", "650.00", "Descripción del Asiento"})
    EXPECT_NE(text.find(u8(want)), std::string::npos) << want << "\n" << text;
}

TEST(ChartTreeScenario, TheOtherReportsPickerRunsTheEntrysScriptOnADoubleClick) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("PRUEBA/ZQA2", "MEMOWRIT('corrio.txt', 'CERTIFICADO')\r\n");
  folder.append_to_startup(
      "AOTRINF := {{'A1', 'Balance por tercero'}, {'A2', 'Certificado de retención en la fuente del año'}}\r\n"
      "MEMOWRIT('elegido.txt', STR(ARBOLOTRINF(AOTRINF), 2))\r\n"
      "MEMOWRIT('cancelado.txt', STR(ARBOLOTRINF(AOTRINF), 2))\r\n");
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = u8(
      "window ARBOLOTRINF\n"
      "  see \"Otros Informes / Proces.\"\n"
      "  see \"Balance por tercero\"\n"
      "  png \"" + (shots / "arbolotrinf.png").string() + "\"\n"
      "  check-layout\n"
      "  set 101 \"Certificado\"\n"
      "  see \"Certificado de retención en la fue\"\n"
      "  double-click 101\n"
      "window ARBOLOTRINF\n"
      "  press \"Cancelar\"\n") + app_test::kLoginAndLeave;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::memowrit_text(folder, "elegido.txt"), " 2");
  EXPECT_EQ(app_test::memowrit_text(folder, "corrio.txt"), "CERTIFICADO");
  EXPECT_EQ(app_test::memowrit_text(folder, "cancelado.txt"), " 0");
}

}  // namespace
