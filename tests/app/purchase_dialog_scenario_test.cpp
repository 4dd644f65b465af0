// Purchase invoices in the real program, through the menu and the dialog a
// user sees, in PRUEBA: the option refuses to open while accounting
// vouchers wait to be posted; otherwise a credit purchase dated 01-01 from
// a supplier with 45 credit days shows its due date 15-02 in the payment
// number field, takes two lines that the grid shows with their costs and
// the running totals, shows its key list and its summary (retaken); the
// lines go again with "Eliminar" and Esc leaves an empty purchase, leaving
// nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

constexpr const char* kShots = "purchases_png";

const std::string kPurchasesOption =
    "window MAIN\n"
    "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Compra\"\n"
    "  press \"Cerrar la aplicación\"\n";

// Sets `field` of the directory record of `key`.
void put_party(const ProgramCopy& folder, const std::string& key, const char* field, const Value& v) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& t = w.open(folder.file("PRUEBA/ZQDIR.DBF").string(), "FILL", {true, false, false});
  bool found = false;
  for (t.go_top(); !t.eof() && !found; t.skip(1))
    if (xb::alltrim_text(t.get(t.field_index("CLAVE")).s()) == key) {
      t.put(t.field_index(field), v);
      found = true;
    }
  t.commit();
  w.close(t.number());
  ASSERT_TRUE(found) << "no third party " << key;
}

TEST(PurchaseDialogScenario, TheOptionRefusesWhileAccountingVouchersWait) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("PRUEBA/ZQPDTCON.DBF",
                     "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\n"
                     "field TIPO C 2\nfield NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\n"
                     "field VENCE D 8\nfield APLICA C 1\nfield TF C 2\nfield DPTO C 3\n"
                     "row 1.1.05.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | CONSIGNACION | 200 | | | | CON\n"
                     "row 1.1.10.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | CONSIGNACION | -200 | | | | CON\n");
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + kPurchasesOption +
                               "window MSGINFO\n"
                               "  see \"Integrar movimientos en contabilidad\"\n"
                               "  press \"Aceptar\"\n" +
                               app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_EQ(r.transcript.find("DLG_COMPRAS"), std::string::npos) << r.transcript;
}

TEST(PurchaseDialogScenario, ACreditPurchaseShowsItsDueDateAndTakesTwoLinesIntoTheGrid) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  put_party(folder, "00013", "NRO_DIAS", Value::str("45"));
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + kPurchasesOption +
      "window DLG_COMPRAS\n"
      "  see \"Factura de Compra\"\n"
      "  see \"CC Crédito\"\n" +
      app_test::png_step(kShots, "dlg_compras_nueva.png") +
      "  check-layout\n"
      "  set 103 \"01-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 104 \"2.2.05.05\"\n"
      "  set 105 \"00013\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"PROVEEDOR DE PRUEBA S.A.\"\n"
      "  see \"890987654-3\"\n"
      "  see \"45\"\n"
      "  see \"15-02-2026\"\n"
      "  press \"Incluír\"\n"
      "  set 110 \"a001\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"TORNILLO HEXAGONAL\"\n"
      "  set 113 \"01\"\n"
      "  set 114 \"3\"\n"
      "  set 115 \"1000\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"# Items: 1\"\n"
      "  expect-focus 110\n"
      "  set 110 \"a002\"\n"
      "  keys \"{Tab}\"\n"
      "  set 113 \"01\"\n"
      "  set 114 \"1\"\n"
      "  set 115 \"1000\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"# Items: 2\"\n"
      "  see \"4,000.00\"\n"
      "  see \"IVA: \"\n"
      "  see \"Total: \"\n"
      // Esc gives up the next line: the grid and its buttons take over.
      "  keys \"{Esc}\"\n"
      "  set 140 \"A001\"\n"
      "  see \"3,000.00\"\n" +
      app_test::png_step(kShots, "dlg_compras_lineas.png") +
      "  check-layout\n"
      "  press 232\n"
      "  press \"Terminar\"\n"
      "  press \"Eliminar\"\n"
      "  press \"Eliminar\"\n"
      "  see \"# Items: 0\"\n"
      "  keys \"{Esc}\"\n"
      "window LISTTECLFAC\n"
      "  see \"Teclas Auxiliares en Compras\"\n"
      "  see \"F7   - Consultar Pedidos Pendientes\"\n"
      "  see \"F11 - Crear nuevo Proveedor\"\n" +
      app_test::png_step(kShots, "listteclcmp.png") +
      "  check-layout\n"
      "  press \"Salir\"\n"
      // The summary totals the goods; retaken, the lines are back.
      "window Dlg_Fin_Cmp\n"
      "  see \"Resumen Factura Compra\"\n"
      "  see \"4,000.00\"\n"
      "  set 130 3\n"
      "  press 200\n"
      "window ALERT\n"
      "  see \"Desea borrar registro ?\"\n"
      "  press \"Si\"\n"
      "window ALERT\n"
      "  see \"Desea borrar registro ?\"\n"
      "  press \"Si\"\n" +
      app_test::kAnswerClosingQuestion;
  const app_test::RunResult r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  // The dialog's own files of the terminal went with it; nothing was saved.
  bool left_behind = false;
  for (const auto& e : fs::recursive_directory_iterator(folder.file("PRUEBA"))) {
    const std::string name = xb::upper_text(e.path().filename().string());
    if (name == "ZQWO1GES.DBF" || name == "ZQRECENC.DBF") left_behind = true;
  }
  EXPECT_FALSE(left_behind);
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE").empty());
}

}  // namespace
