// The start of a sales document in the real program, in PRUEBA: the
// pending picker refuses to change a printed invoice with the tax
// authority's text while no supervisor approved F12, changes it for the
// one choice after an approved F12 (the approval logged with code "10"),
// deletes a pending cash sale with its lines, and for a new document with
// two invoice series offers them in the series tree, which tells a series'
// next number on a right click and chooses on a double click.
//
// The sales invoice option is reached from its menu item, whose action runs
// a script that calls the routines by name pass after pass, as the
// document dialog does.
#include <gtest/gtest.h>

#include <string>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

using Fields = std::vector<std::pair<const char*, Value>>;

void append(const ProgramCopy& folder, const char* file, const Fields& fields) {
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& t = w.open(folder.file(file).string(), "FILL", {true, false, false});
  ASSERT_TRUE(t.append_blank(false));
  for (const auto& [name, v] : fields) t.put(t.field_index(name), v);
  t.commit();
  w.close(t.number());
}

// A printed credit invoice and a cash sale with one line, both pending.
void pending_documents(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  const Value date = Value::date(xb::text_to_day("15-01-2026"));
  for (const auto& [kind, number, printed] : {std::tuple{"FC", "00000007", true}, std::tuple{"FE", "00000008", false}})
    append(folder, "PRUEBA/ZQPDTFAC.DBF",
           {{"TIPO", Value::str(kind)}, {"NUMERO", Value::str(number)}, {"EMISION", date},
            {"CLIENTE", Value::str("00012")}, {"TOTAL_FAC", Value::num(1160)}, {"TOT_A", Value::num(160)},
            {"RETEFAVOR", Value::num(35)}, {"GES", Value::str("FVT")}, {"LIMPRE", Value::logical(printed)}});
  append(folder, "PRUEBA/ZQPDTGIN.DBF",
         {{"PROV_CLI", Value::str("00012")}, {"NO_PARTE", Value::str("A001")}, {"TIPO", Value::str("FE")},
          {"NUMERO", Value::str("00000008")}, {"FECHA_TRA", date}, {"CANTIDAD", Value::num(2)},
          {"PRECI_TOT", Value::num(1000)}});
  // The option's menu item runs the passes below.
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& m = w.open(folder.file("zqMenu.ini").string(), "MENU", {true, false, false});
  bool found = false;
  for (m.go_top(); !m.eof(); m.skip(1))
    if (m.get(m.field_index("ACTION")).s().find("ZQGES42()") != std::string::npos) {
      m.put(m.field_index("ACTION"), Value::str("EJECUTAR(\"PICK39\")"));
      found = true;
    }
  m.commit();
  w.close(m.number());
  ASSERT_TRUE(found) << "the menu has no sales invoice option";
}

constexpr const char* kPasses =
    "PUBLIC FACTURA := .T.\r\n"
    "PUBLIC PEDIDO := .F.\r\n"
    "PUBLIC COTIZ := .F.\r\n"
    "PUBLIC NLAFAC := 0\r\n"
    "PUBLIC LMUESTRAPEND := .T.\r\n"
    "PUBLIC LCANCTODO := .F.\r\n"
    "PUBLIC LSAL := .F.\r\n"
    "LPARMMLFAC := .T.\r\n"
    "AMULTIFAC := {\"PRINCIPAL\", \"SUCURSAL NORTE\"}\r\n"
    "BROWSUPPOS()\r\n"
    "PUBLIC R1 := ZQENCFAC(@LSAL)\r\n"
    "PUBLIC R2 := ZQENCFAC(@LSAL)\r\n"
    "PUBLIC S2 := XTIPO + XNUMERO + XPROV_CLI + STR(XRETEFAVOR, 6, 2) + IIF(MODIFICA, \"M\", \"-\")\r\n"
    "PUBLIC R3 := ZQENCFAC(@LSAL)\r\n"
    "PUBLIC R4 := ZQENCFAC(@LSAL)\r\n"
    "MEMOWRIT(\"picker39.txt\", IIF(R1, \"T\", \"F\") + IIF(R2, \"T\", \"F\") + IIF(R3, \"T\", \"F\") + "
    "IIF(R4, \"T\", \"F\") + IIF(LSAL, \"S\", \"-\") + \"|\" + S2 + \"|\" + STR(NLAFAC, 1))\r\n";

std::string png(const char* name) { return app_test::png_step("sales_png", name) + "  check-layout\n"; }

// The list with the printed invoice on its first row, and F12 pressed.
const std::string kListF12 =
    "window MuestraPend\n"
    "  see \"Ventas en el Pendiente\"\n"
    "  see \"Fec.Emis.\"\n"
    "  focus 150\n"
    "  keys \"{F12}\"\n"
    "  press \"Modif/Elim\"\n";

TEST(SalesPickerScenario, APrintedInvoiceNeedsAnApprovedF12AndANewDocumentChoosesItsSeries) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  pending_documents(folder);
  folder.write("PRUEBA/PICK39", kPasses);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8(app_test::kSalesInvoicesOption +
         // A supervisor with the code M1.
         "window Dlg_SupPOS\n"
         "  press \"Nuevo\"\n"
         "  press \"Salir\"\n"
         "window DLG_DATOSSUP\n"
         "  set 11 \"MARTA\"\n"
         "  set 13 \"M1\"\n"
         "  press \"Grabar\"\n"
         // First pass: F12 without the code changes nothing.
         + kListF12 +
         "window DLG_CLAVESUP\n"
         "  close\n"
         "window ALERT\n"
         "  see \"Movimiento ya existe\"\n"
         "  press \"Modificar\"\n"
         "window title \"Atención, no se puede modificar factura.....\"\n"
         "  see \"La Factura  FC 00000007  ya fue impresa, por lo que, conforme a\"\n"
         "  see \"requerimientos de la DIAN, no puede ser modificada.\"\n"
         "  press \"Aceptar\"\n"
         // Second pass: approved, the invoice opens for change.
         + kListF12 +
         "window DLG_CLAVESUP\n"
         "  set 11 \"m1\"\n"
         "  press \"Ingresar\"\n"
         "window title \"Intervención de SUPERVISOR.....\"\n"
         "  press \"Aceptar\"\n"
         "window title \"Atención...\"\n"
         "  see \"Ha habilitado temporalmente la edición de Factura ya impresa.\"\n"
         "  press \"Aceptar\"\n"
         "window ALERT\n"
         "  press \"Modificar\"\n"
         // Third pass: the cash sale is deleted.
         "window MuestraPend\n"
         "  set 150 \"FE\"\n" +
         png("ventas_pendientes.png") +
         "  press \"Modif/Elim\"\n"
         "window ALERT\n"
         "  press \"Eliminar\"\n"
         // Fourth pass: a new document of the second series.
         "window MuestraPend\n"
         "  press \"Nuevo\"\n"
         "window ARBOL1\n"
         "  see \"Origen Facturas\"\n"
         "  see \"SUCURSAL NORTE\"\n" +
         png("serie_facturas.png") +
         "  set 101 \"Origen Facturas\"\n"
         "  right-click 101\n"
         "  set 101 \"SUCURSAL NORTE\"\n"
         "  double-click 101\n"
         "window title \"Información.....\"\n"
         "  see \"Siguiente Factura es la No.:\"\n"
         "  press \"Aceptar\"\n") +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  const std::string out = app_test::memowrit_text(folder, "picker39.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  // Refused and shown again; decided (the change); shown again after the
  // delete; decided (new), the option not left.
  EXPECT_EQ(out, "TFTF-|FC0000000700012 35.00M|2");
  EXPECT_NE(r.transcript.find("SUCURSAL NORTE"), std::string::npos);
  // The delete took the cash sale's header and line; the approval is logged.
  xb::init_runtime();
  dbf::init_engine();
  auto live = [&](const char* file) {
    auto t = dbf::Table::open(folder.file(file).string(), true, true);
    std::string image;
    std::vector<std::string> numbers;
    const int n = t->header().field_index("NUMERO");
    for (uint32_t i = 1; i <= t->refresh_count(); ++i)
      if (t->read_record(i, image) && image[0] != '*')
        numbers.push_back(dbf::decode_field(t->fields()[static_cast<size_t>(n)], image.data(), nullptr).s());
    return numbers;
  };
  EXPECT_EQ(live("PRUEBA/ZQPDTFAC.DBF"), std::vector<std::string>{"00000007"});
  EXPECT_TRUE(live("PRUEBA/ZQPDTGIN.DBF").empty());
  auto log = dbf::Table::open(folder.file("PRUEBA/zqAprPos.dbf").string(), true, true);
  std::string image;
  ASSERT_EQ(log->refresh_count(), 1u);
  ASSERT_TRUE(log->read_record(1, image));
  const int code = log->header().field_index("COD_ACC");
  EXPECT_EQ(dbf::decode_field(log->fields()[static_cast<size_t>(code)], image.data(), nullptr).s(), "10");
}

}  // namespace

namespace {

// The sales invoice option itself: its document dialog starts with the
// picker, which refuses to delete the printed invoice; after a supervisor
// approved F12 the invoice opens for change in the invoice dialog, whose
// Esc leaves the option for the main window.
TEST(SalesPickerScenario, TheInvoiceOptionOpensAPrintedInvoiceOnlyAfterAnApprovedF12) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  xb::init_runtime();
  dbf::init_engine();
  append(folder, "PRUEBA/ZQPDTFAC.DBF",
         {{"TIPO", Value::str("FC")}, {"NUMERO", Value::str("00000007")},
          {"EMISION", Value::date(xb::text_to_day("15-01-2026"))}, {"CLIENTE", Value::str("00012")},
          {"TOTAL_FAC", Value::num(1160)}, {"GES", Value::str("FVT")}, {"LIMPRE", Value::logical(true)}});
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Seguridad/Supervisores P.O.S.\"\n"
         "  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window Dlg_SupPOS\n"
         "  press \"Nuevo\"\n"
         "  press \"Salir\"\n"
         "window DLG_DATOSSUP\n"
         "  set 11 \"MARTA\"\n"
         "  set 13 \"M1\"\n"
         "  press \"Grabar\"\n"
         "window MuestraPend\n"
         "  see \"Ventas en el Pendiente\"\n"
         "  see \"00000007\"\n"
         "  press \"Modif/Elim\"\n"
         "window ALERT\n"
         "  press \"Eliminar\"\n"
         "window title \"Atención, no se puede eliminar factura.....\"\n"
         "  see \"La Factura  FC 00000007  ya fue impresa, por lo que, conforme a\"\n"
         "  see \"requerimientos de la DIAN, no puede ser eliminada.\"\n"
         "  press \"Aceptar\"\n"
         + kListF12 +
         "window DLG_CLAVESUP\n"
         "  set 11 \"m1\"\n"
         "  press \"Ingresar\"\n"
         "window title \"Intervención de SUPERVISOR.....\"\n"
         "  press \"Aceptar\"\n"
         "window title \"Atención...\"\n"
         "  press \"Aceptar\"\n"
         "window ALERT\n"
         "  press \"Modificar\"\n"
         "window DLG_VENTAS\n"
         "  see \"Factura de Venta\"\n"
         "  see \"00000007\"\n"
         // Esc on the document without lines leaves the option.
         "  keys \"{Esc}\"\n") +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTFAC.DBF").string(), true, true);
  std::string image;
  ASSERT_EQ(t->refresh_count(), 1u);
  ASSERT_TRUE(t->read_record(1, image));
  EXPECT_NE(image[0], '*');  // still there
}

}  // namespace

namespace {

// A terminal that invoices in several series: the sales invoice option
// without pending documents offers the company's series in the tree, whose
// right click on the root tells the first series' next number; the series
// chosen opens the invoice dialog.
TEST(SalesPickerScenario, TheInvoiceOptionOffersTheSeriesOfATerminalWithSeveral) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write_table("PRUEBA/MultiFac.dbf",
                     "field TEXTO C 40\nfield USO_POS L 1\nrow PRINCIPAL | F\nrow SUCURSAL NORTE | F\n"
                     "row CAJA RAPIDA | T\n");
  folder.append_to_startup("PUBLIC LPARMMLFAC := .T.\r\nPUBLIC MULTIFAC := \"PRUEBA\\MultiFac.dbf\"\r\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8(app_test::kSalesInvoicesOption +
         "window ARBOL1\n"
         "  see \"Seleccione Origen Factura\"\n"
         "  see \"SUCURSAL NORTE\"\n" +
         png("serie_facturas_opcion.png") +
         "  set 101 \"Origen Facturas\"\n"
         "  right-click 101\n"
         "  set 101 \"SUCURSAL NORTE\"\n"
         "  press \"OK\"\n"
         "window title \"Información.....\"\n"
         "  see \"Siguiente Factura es la No.:    \"\n"
         "  press \"Aceptar\"\n"
         "window DLG_VENTAS\n"
         "  see \"Factura de Venta\"\n"
         "  keys \"{Esc}\"\n") +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The point of sale's series is not offered here.
  EXPECT_EQ(r.transcript.find("CAJA RAPIDA"), std::string::npos);
}

}  // namespace

namespace {

// The annul box of the invoice dialog: a Si leaves the one "ANULADA" line
// in the grid; clearing the box empties it again, and Esc then leaves.
TEST(SalesPickerScenario, TheAnnulBoxLeavesOneAnnulledLineAndClearingItEmptiesTheDocument) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8(app_test::kSalesInvoicesOption +
         "window DLG_VENTAS\n"
         "  set 103 \"15-01-2026\"\n"
         "  keys \"{Tab}\"\n"
         "  set 124 \"S\"\n"
         "  see \"ANULADA\"\n"
         "  set 124 \"N\"\n"
         "  keys \"{Esc}\"\n"
         "window ALERT\n"
         "  see \"Seguro desea anular Factura ?\"\n"
         "  press \"Si\"\n") +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The grid as the dialog closed: no line left.
  EXPECT_NE(r.transcript.find("CODIGO|DESCRIPCION"), std::string::npos);
  EXPECT_EQ(r.transcript.find("ANULADA"), std::string::npos) << r.transcript;
}

}  // namespace
