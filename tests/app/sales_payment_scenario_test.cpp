// The recorded down payment of a changed financed invoice ("FL" 00000009,
// 500 in cash) in the real program. Its payment form starts from the
// recorded row: a terminal killed while the form is open leaves the
// company's payment table exactly as it was, and registering replaces the
// recorded row by the rows the form was left with.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

// Each test compares this table against itself before and after the program runs: byte for byte
// after a kill, and by its VALOR_PAGO column after registering.
constexpr const char* kPayments = "PRUEBA/ZQPDTABF.DBF";

// On entering PRUEBA: the finish of the recorded "FL" 00000009 being
// changed, 2 of D001 at 500 (VAT class A, 16 %) and 1 of M001 at 1000.
const char* const kChangedFinancedInvoice =
    "CREA_FIC(\"ZQwo1ges.ORG\", G_CAMINO + \"ZQWO1GES.DBF\")\r\n"
    "DBUSEAREA(.T., NIL, G_CAMINO + \"ZQWO1GES.DBF\", \"BUFFER\", .F.)\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"D001\"\r\nBUFFER->IVA := \"A\"\r\nBUFFER->BODEGA := \"01\"\r\n"
    "BUFFER->CANTIDAD := 2\r\nBUFFER->COSTO_TOT := 600\r\nBUFFER->PRECI_TOT := 1000\r\n"
    "BUFFER->(DBAPPEND())\r\n"
    "BUFFER->NO_PARTE := \"M001\"\r\nBUFFER->IVA := \"B\"\r\nBUFFER->BODEGA := \"01\"\r\n"
    "BUFFER->CANTIDAD := 1\r\nBUFFER->COSTO_TOT := 600\r\nBUFFER->PRECI_TOT := 1000\r\n"
    "PUBLIC IVA_A := 16, IVA_B := 0, IVA_C := 0, IVA_D := 0, G_REDONDEO := 2\r\n"
    "PUBLIC XTIPO := \"FL\", XNUMERO := \"00000009\", XEMISION := CTOD(\"31-01-2026\")\r\n"
    "PUBLIC VTIPO := \"FL\", VNUMERO := \"00000009\", MODIFICA := .T.\r\n"
    "PUBLIC XVENCE := XEMISION + 30, XPROV_CLI := \"00012\", MCTA_CXC := \"1.3.05.05\"\r\n"
    "PUBLIC PEDIDO := .F., XRECARGO := \"1\", XDESCUENTO := 0\r\n"
    "PUBLIC LVTAPLAZOS := .F., LHAYSERIE := .F., NCUOTAINIC := 0, NLAFAC := 0, LISTA_PEDIDO := \"\"\r\n"
    "PUBLIC MCTA_VENTA := \"5.1.05.18\", MDP_VENTA := \"00014\", MBODEGA := \"01\"\r\n"
    "PUBLIC XFNUMFAC := G_CAMINO + \"NUMFAC.MEM\", CONFORME := \" \", LPREGUNTA := .F.\r\n"
    "R := ZQTPRFAC()\r\n"
    "MEMOWRIT(\"fin.txt\", IIF(R, \"T\", \"F\") + \"|\" + CONFORME + \"|\" + XNUMERO)\r\n"
    "BUFFER->(DBCLOSEAREA())\r\n";

// The recorded cash payment of 500 of "FL" 00000009.
void record_payment(const ProgramCopy& folder) {
  // record_payment runs in the test process before the program starts, so it sets up the runtime
  // and the table engine itself.
  xb::init_runtime();
  dbf::init_engine();
  auto t = dbf::Table::open(folder.file(kPayments).string(), false, false);
  // The row is built as one blank record image; each value is encoded into it only when a
  // descriptor of the same name exists, so a name missing from the table leaves that field blank
  // without any error.
  std::string rec = t->blank_record();
  const std::pair<const char*, xb::Value> fields[] = {{"TIPO", xb::Value::str("FL")},
                                                       {"NUMERO", xb::Value::str("00000009")},
                                                       {"TIPO_DOC", xb::Value::str("EF")},
                                                       {"EMISOR", xb::Value::str("EFECTIVO")},
                                                       {"VALOR_PAGO", xb::Value::num(500, 16, 2)}};
  for (const auto& [name, value] : fields)
    for (const dbf::FieldDesc& f : t->fields())
      if (f.name == name) dbf::encode_field(f, rec.data(), value);
  // One append leaves exactly one recorded payment, the 500 that both tests expect to find or to
  // see replaced.
  t->append(rec);
}

// Up to the payment form of the down payment of 500, in three instalments.
std::string to_the_payment_form() {
  // The summary and instalment steps lead to the payment form, which must already show the
  // recorded cash row of 500.00 before any edit; that is how the tests show the form starts from
  // the table.
  return app_test::kCreateAdmin + app_test::kEnterPrueba +
         "window Dlg_Fin_Vta\n"
         "  set 114 S\n"
         "  set 130 2\n"
         "  press 200\n"
         "window Dlg_Plazos\n"
         "  set 102 \"500\"\n"
         "  set 104 \"3\"\n"
         "  press \"Generar Serie\"\n"
         "  press \"Aceptar\"\n"
         "window Dlg_FormPag1\n"
         "  see \"EFECTIVO\"\n"
         "  see \"500.00\"\n";
}

TEST(SalesPaymentScenario, ATerminalKilledWhileTheFormIsOpenLeavesTheRecordedPaymentAsItWas) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  namespace fs = std::filesystem;
  ProgramCopy folder;
  // The appended script runs on entering PRUEBA and opens the finish of the changed "FL" 00000009
  // directly.
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kChangedFinancedInvoice);
  record_payment(folder);
  // This snapshot is taken after the recorded payment is written, so only writes made by the
  // program can make the later comparison fail.
  const std::string before = app_test::read_file(folder.file(kPayments));
  // The scenario touches this marker once the short payment is typed, then waits for a ".never"
  // file that is never created. The program stays parked with the form open until the kill.
  const std::string at_form = folder.path().string() + ".at_form";
  // The recorded row taken back into the entry and paid again short: the
  // form holds an edit the kill cuts.
  const std::string scenario = u8(to_the_payment_form() +
                                  "  double-click 120\n"
                                  "  set 116 \"200\"\n"
                                  "  focus 115\n"
                                  "  touch \"" + at_form + "\"\n"
                                  "  wait-file \"" + at_form + ".never\"\n");
  // start_zq returns the child's pid without waiting, so the test can poll for the marker and then
  // kill the child.
  const pid_t pid = app_test::start_zq(folder, {scenario, {app_test::kTerminalArg}}, "killed");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool ended = false;
  // The loop polls every 10 ms for up to 60 s. It ends on the marker, on the child ending by
  // itself, or on timeout. WNOHANG keeps waitpid from blocking while the child still runs.
  while (!fs::exists(at_form) && !ended && std::chrono::steady_clock::now() < give_up) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool reached = fs::exists(at_form);
  // A child that waitpid already reaped is neither signalled nor waited for again.
  if (!ended) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // If the marker never appeared, the form was not reached, and the run's error output and
  // transcript explain why.
  if (!reached) {
    const auto r = app_test::collect_zq(folder, "killed", status);
    FAIL() << r.err << r.transcript;
  }
  fs::remove(at_form);
  // Equal bytes show that the edit cut by the kill reached nothing on disk.
  EXPECT_EQ(app_test::read_file(folder.file(kPayments)), before) << "the payment table was written";
  EXPECT_EQ(app_test::column(folder, kPayments, "VALOR_PAGO"), std::vector<std::string>{"500"});
}

TEST(SalesPaymentScenario, RegisteringReplacesTheRecordedPaymentByTheFormsRows) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + kChangedFinancedInvoice);
  record_payment(folder);
  // The recorded row is taken back into the entry and paid as 200, the form offers the 300
  // remaining, and that is entered too. Pressing 200 then registers.
  const std::string scenario = u8(to_the_payment_form() + "  check-layout\n" +
                                  app_test::png_step("sales_png", "forma_pago_cambiada.png") +
                                  "  double-click 120\n"
                                  "  set 116 \"200\"\n"
                                  "  focus 115\n"
                                  "  see \"300.00\"\n"
                                  "  set 116 \"300\"\n"
                                  "  focus 115\n"
                                  "  press 200\n"
                                  "window MAIN\n"
                                  "  press \"Cerrar la aplicación\"\n" +
                                  app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  // fin.txt is written by the script after ZQTPRFAC returns. It holds its result, CONFORME and the
  // number, which must still be 00000009.
  const std::string out = app_test::memowrit_text(folder, "fin.txt");
  ASSERT_EQ(r.status, 0) << r.err << r.transcript << out;
  ASSERT_EQ(out, "T|S|00000009");
  // The recorded 500 is gone, the form's 200 and 300 are there once.
  EXPECT_EQ(app_test::column(folder, kPayments, "VALOR_PAGO"), (std::vector<std::string>{"200", "300"}));
  EXPECT_EQ(app_test::column(folder, kPayments, "NUMERO"), (std::vector<std::string>(2, "00000009")));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "F_PAGO"), std::vector<std::string>{"R"});
}

}  // namespace
