// The journal entry in the real program: log in, enter PRUEBA, write an
// "NT" voucher (1000 on the cash account proposes -1000 for the next line),
// save it with the counter's number, post it through the picker, and find
// it in the balance records of the account and of every group above it;
// the entry open on two terminals at once, each saving its voucher; the one
// limit of amounts, shown whole and said when a sum would pass it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
namespace fs = std::filesystem;

// The main window opens the journal entry and, once it is left, closes
// the program (the closing question is the scenario's last window).
const std::string kOpenJournalEntry =
    "window MAIN\n"
    "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
    "  press \"Cerrar la aplicación\"\n";
// No other voucher, then the closing question answered.
const std::string kNoOtherVoucherThenLeave =
    "window ALERT\n"
    "  see \"Desea trabajar con otro comprobante\"\n"
    "  press \"No\"\n" +
    app_test::kAnswerClosingQuestion;

struct Balance {
  double debits = 0, credits = 0;
};

// Balance records of period 01 by account code (through the cards'
// APU_DAA), and the pointer of each accounting card.
std::map<std::string, Balance> balances(const ProgramCopy& folder, std::map<std::string, int>* pointers = nullptr) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  std::map<std::string, Balance> out;
  w.select(0);
  dbf::WorkArea& m = w.open(folder.file("PRUEBA/ZQMAE.DBF").string(), "CARDS", {true, true, true});
  std::map<std::string, int> ptr;
  for (m.go_top(); !m.eof(); m.skip(1)) {
    if (m.deleted() || m.get(m.field_index("APLICA")).s() != " ") continue;
    std::string code = m.get(m.field_index("CODIGO")).s();
    code.erase(code.find_last_not_of(' ') + 1);
    ptr[code] = static_cast<int>(m.get(m.field_index("APU_DAA")).n());
  }
  w.close(m.number());
  w.select(0);
  dbf::WorkArea& b = w.open(folder.file("PRUEBA/ZQDAACON.01").string(), "SALDOS", {true, true, true});
  for (const auto& [code, r] : ptr) {
    if (r < 1 || static_cast<uint32_t>(r) > b.record_count()) continue;
    b.go_to(static_cast<uint32_t>(r));
    out[code] = {b.get(b.field_index("DEBITOS")).n(), b.get(b.field_index("CREDITOS")).n()};
  }
  w.close(b.number());
  if (pointers) *pointers = ptr;
  return out;
}

// PRUEBA ships its chart with a balance record for every card: the
// accounts of these vouchers and their groups must have theirs.
void chart_with_balance_records(const ProgramCopy& folder) {
  std::map<std::string, int> pointers;
  balances(folder, &pointers);
  for (const char* code : {"1.", "1.1.", "1.1.05.", "1.1.05.05", "1.1.10.", "1.1.10.05"})
    ASSERT_GT(pointers[code], 0) << code << " has no balance record in PRUEBA";
}

TEST(JournalEntryScenario, AnNtVoucherIsSavedWithTheCountersNumberPostedAndRolledUp) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  see \"00000001\"\n"
      "  set 104 \"15-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 105 \"1.1.05.05\"\n"
      "  set 106 \"00012\"\n"
      "  see \"CAJA GENERAL\"\n"
      "  set 107 \"EC\"\n"
      "  set 108 \"1\"\n"
      "  set 109 \"Apertura de caja\"\n"
      "  set 110 \"1000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  see \"1,000.00\"\n"
      "  see \"CLIENTE DE PRUEBA\"\n"
      "  png \"" + (shots / "dlg_as_contab.png").string() + "\"\n"
      "  check-layout\n"
      "  set 105 \"1.1.10.05\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 4\n"
      "  press \"OK\"\n"
      "window ALERT\n"
      "  see \"Desea imprimir Comprobante\"\n"
      "  press \"No\"\n"
      "window PACONTABIL\n"
      "  see \"Asientos pendientes\"\n"
      "  set 150 \"NT00000001\"\n"
      "  double-click 150\n"
      "  png \"" + (shots / "pacontabil.png").string() + "\"\n"
      "  check-layout\n"
      "  press \"Contabilizar\"\n"
      "window MSGINFO\n"
      "  see \"Contabilización terminada\"\n"
      "  see \"Asientos contabilizados: 1\"\n"
      "  see \"Asientos que quedaron en el pendiente: 0\"\n"
      "  png \"" + (shots / "posting_counts.png").string() + "\"\n"
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      + kNoOtherVoucherThenLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const auto b = balances(folder);
  const struct {
    const char* code;
    double debits, credits;
  } expected[] = {{"1.1.05.05", 1000, 0}, {"1.1.05.", 1000, 0}, {"1.1.10.05", 0, 1000},
                  {"1.1.10.", 0, 1000},   {"1.1.", 1000, 1000}, {"1.", 1000, 1000}};
  for (const auto& e : expected) {
    ASSERT_TRUE(b.count(e.code)) << e.code;
    EXPECT_DOUBLE_EQ(b.at(e.code).debits, e.debits) << e.code;
    EXPECT_DOUBLE_EQ(b.at(e.code).credits, e.credits) << e.code;
  }
  // The counter moved on, and the voucher left the pending journal.
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& d = w.open(folder.file("PRUEBA/ZQDOCUM.DBF").string(), "DOCS", {true, true, true});
  d.go_to(20);
  EXPECT_EQ(d.get(d.field_index("NUM_INI")).s(), "00000002");
  w.close(d.number());
  w.select(0);
  dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTCON.DBF").string(), "PDT", {true, true, true});
  EXPECT_EQ(p.record_count(), 0u);
  w.close(p.number());
  // The voucher formats were made with their first row; the work files
  // of the terminal are gone.
  w.select(0);
  dbf::WorkArea& f = w.open(folder.file("PRUEBA/ZQcompr.dbf").string(), "FMT", {true, true, true});
  ASSERT_EQ(f.record_count(), 1u);
  f.go_top();
  EXPECT_EQ(f.get(f.field_index("INGRESO")).s(), "EGRE1");
  w.close(f.number());
  for (const char* work : {"BUFFER.DBF", "BUFFER2.DBF", "a.cdx", "TEMPDT.DBF", "TEMPDT2.DBF"})
    EXPECT_FALSE(fs::exists(folder.file(std::string("PRUEBA/ABCDEFGH.001/") + work))) << work;
}

// Two pending vouchers of the journal entry (and one line of the bank
// area, which the list never shows).
void pending_vouchers(const ProgramCopy& folder) {
  std::string t =
      "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
      "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
      "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";
  t += "row 1.1.05.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | SIETE | 70 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000007 | 15-01-2026 | EC | 1 | 00012 | SIETE | -70 | | | | CON\n";
  t += "row 1.1.05.05 | NT | 00000008 | 15-01-2026 | EC | 2 | 00012 | OCHO | 80 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000008 | 15-01-2026 | EC | 2 | 00012 | OCHO | -80 | | | | CON\n";
  t += "row 1.1.10.05 | TR | 00000001 | 15-01-2026 | CH | 3 | 00012 | BANCOS | 5 | | B | | BAN\n";
  folder.write_table("PRUEBA/ZQPDTCON.DBF", t);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
}

// The live pending lines as "KEY AMOUNT".
std::vector<std::string> pending_lines(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTCON.DBF").string(), "PDT", {true, true, true});
  std::vector<std::string> rows;
  for (p.go_top(); !p.eof(); p.skip(1)) {
    if (p.deleted()) continue;
    rows.push_back(p.get(p.field_index("TIPO_COMP")).s() + p.get(p.field_index("COMPROBA")).s() + " " +
                   std::to_string(std::lround(p.get(p.field_index("MONTO")).n())));
  }
  w.close(p.number());
  return rows;
}

TEST(JournalEntryScenario, APendingVoucherIsDeletedFromItsListAndAChangeCancelledLeavesItAsItWas) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  pending_vouchers(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window MuestraPend\n"
      "  see \"Documentos Pendientes en Contabilidad\"\n"
      "  png \"" + (shots / "muestrapend.png").string() + "\"\n"
      "  check-layout\n"
      "  set 150 1\n"
      "  press \"Modif/Elim\"\n"
      "window ALERT\n"
      "  see \"Movimiento ya existe\"\n"
      "  press \"Eliminar\"\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"Si\"\n"
      "window MuestraPend\n"
      "  set 150 1\n"
      "  press \"Modif/Elim\"\n"
      "window ALERT\n"
      "  press \"Modificar\"\n"
      "window DLG_AS_CONTAB\n"
      "  see \"00000008\"\n"
      "  see \"OCHO\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  check-layout\n"
      "  png \"" + (shots / "finasiento.png").string() + "\"\n"
      "  set 101 3\n"
      "  press \"OK\"\n"
      + kNoOtherVoucherThenLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(pending_lines(folder),
            (std::vector<std::string>{"NT00000008 80", "NT00000008 -80", "TR00000001 5"}));
}

// Cancelar in the pending list ends the option at once: no voucher dialog,
// no question about another voucher, and the pending vouchers untouched.
TEST(JournalEntryScenario, CancelInThePendingListEndsTheOptionWithoutAVoucher) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  pending_vouchers(folder);
  const std::vector<std::string> before = pending_lines(folder);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window MuestraPend\n"
      "  see \"Documentos Pendientes en Contabilidad\"\n"
      "  press \"Cancelar\"\n"
      + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.transcript.find("DLG_AS_CONTAB"), std::string::npos) << r.transcript;
  EXPECT_EQ(pending_lines(folder), before);
}

// A pending journal that is not a table: the entry tells the reason in the
// error dialog (and the log) and ends, instead of saying that another
// terminal holds it.
TEST(JournalEntryScenario, ADamagedPendingJournalIsToldWithItsReason) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.write("PRUEBA/ZQPDTCON.DBF", "no es una tabla");  // shorter than a table's header
  const fs::path png = fs::path(ZQ_BINARY_DIR) / "accounting_png" / "pendiente_danado.png";
  fs::create_directories(png.parent_path());
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window ERRORDLG\n"
      "  see \"ZQPDTCON\"\n"
      "  see \"Archivo DBF truncado\"\n"
      "  check-layout\n"
      "  png \"" + png.string() + "\"\n"
      "  press \"Omitir\"\n"
      + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.transcript.find("en uso en otra terminal"), std::string::npos) << r.transcript;
  EXPECT_EQ(r.transcript.find("DLG_AS_CONTAB"), std::string::npos) << r.transcript;
  EXPECT_TRUE(fs::exists(png));
  // The log's memo holds the whole text.
  EXPECT_NE(app_test::read_file(folder.file("Error/Error.FPT")).find("ZQPDTCON"), std::string::npos);
}

// An interrupted posting run's record names NT00000007's lines (records 1
// and 2) until the next run finishes them: the journal entry lists the
// voucher but neither changes nor deletes it.
TEST(JournalEntryScenario, AVoucherHalfPostedByAnInterruptedRunCannotBeChangedUntilPosted) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  pending_vouchers(folder);
  auto hex = [](const std::string& t) {
    static const char* digits = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : t) h += std::string{digits[c >> 4], digits[c & 15]};
    return h;
  };
  folder.write("PRUEBA/ZQPDTCON.PST", "ZQPST4 2 0\nP - - - - - \nL 1 " + hex("NT00000007") + " " + hex("1.1.05.05") +
                                          " 7000 1\nL 2 " + hex("NT00000007") + " " + hex("1.1.10.05") +
                                          " -7000 1\nEND\n");
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window MuestraPend\n"
      "  set 150 1\n"
      "  press \"Modif/Elim\"\n"
      "window ALERT\n"
      "  see \"Movimiento ya existe\"\n"
      "  press \"Modificar\"\n"
      "window MSGSTOP\n"
      "  see \"NT00000007 quedó a medio contabilizar\"\n"
      "  press \"Aceptar\"\n"
      + kNoOtherVoucherThenLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"NT00000007 70", "NT00000007 -70", "NT00000008 80",
                                                              "NT00000008 -80", "TR00000001 5"}));
  EXPECT_TRUE(fs::exists(folder.file("PRUEBA/ZQPDTCON.PST")));
}

TEST(JournalEntryScenario, ThePostingMenuOptionPostsTheVouchersTickedInThePicker) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  pending_vouchers(folder);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(
      "window MAIN\n"
      "  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window PACONTABIL\n"
      "  see \"TEMPO - CON\"\n"
      "  press \"Sel/Des todos\"\n"
      "  press \"Contabilizar\"\n"
      "window MSGINFO\n"
      "  see \"Asientos contabilizados: 2\"\n"
      "  press \"Aceptar\"\n"
      + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"TR00000001 5"})) << "the bank line stays";
  const auto b = balances(folder);
  EXPECT_DOUBLE_EQ(b.at("1.1.05.05").debits, 150);
  EXPECT_DOUBLE_EQ(b.at("1.").credits, 150);
}

// Posting leaves behind a voucher on an account missing from the chart and
// one dated outside the open period, and lists both with their reasons in
// the text viewer, from which the list can be printed.
TEST(JournalEntryScenario, PostingListsTheVouchersItLeftBehindWithTheirReasons) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  std::string t =
      "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
      "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
      "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";
  t += "row 9.9.99.99 | NT | 00000011 | 15-01-2026 | EC | 1 | 00012 | SIN CUENTA | 70 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000011 | 15-01-2026 | EC | 1 | 00012 | SIN CUENTA | -70 | | | | CON\n";
  t += "row 1.1.05.05 | NT | 00000012 | 15-02-2026 | EC | 2 | 00012 | FEBRERO | 80 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000012 | 15-02-2026 | EC | 2 | 00012 | FEBRERO | -80 | | | | CON\n";
  t += "row 1.1.05.05 | NT | 00000013 | 15-01-2026 | EC | 3 | 00012 | BUENO | 5 | | | | CON\n";
  t += "row 1.1.10.05 | NT | 00000013 | 15-01-2026 | EC | 3 | 00012 | BUENO | -5 | | | | CON\n";
  folder.write_table("PRUEBA/ZQPDTCON.DBF", t);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(
      "window MAIN\n"
      "  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window PACONTABIL\n"
      "  press \"Sel/Des todos\"\n"
      "  press \"Contabilizar\"\n"
      "window MSGALERT\n"
      "  see \"Existen asientos sin archivar\"\n"
      "  see \"Asientos contabilizados: 1\"\n"
      "  see \"Asientos que quedaron en el pendiente: 2\"\n"
      "  press \"Aceptar\"\n"
      "window LEAME\n"
      "  see \"NOARCHIV.TXT\"\n"
      "  png \"" + (shots / "asientos_sin_archivar.png").string() + "\"\n"
      "  check-layout\n"
      + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const size_t viewer = r.transcript.find("\"LEAME\" title \"Informes Torvinella\"");
  ASSERT_NE(viewer, std::string::npos) << r.transcript;
  for (const std::string& row : {std::string("NT00000011   la cuenta 9.9.99.99 no existe en el plan"),
                                 u8("NT00000012   fecha 15-02-2026 fuera del período"),
                                 u8("2 asientos quedaron en el pendiente")})
    EXPECT_NE(r.transcript.find(row, viewer), std::string::npos) << row << "\n" << r.transcript;
  EXPECT_EQ(r.transcript.find("NT00000013", viewer), std::string::npos) << "the good voucher was posted";
  EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"NT00000011 70", "NT00000011 -70", "NT00000012 80",
                                                              "NT00000012 -80"}));
}

TEST(JournalEntryScenario, LinesAreChangedAndDeletedInTheBufferAndEscLeavesAnEmptyVoucher) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 2\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  set 104 \"20-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 105 \"1.1.05.05\"\n"
      "  set 106 \"00012\"\n"
      "  set 107 \"EC\"\n"
      "  set 108 \"1\"\n"
      "  set 110 \"1000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      // Esc gives up the proposed line and goes back to the grid.
      "  keys \"{Esc}\"\n"
      "  see \"-1,000.00\"\n"
      "  press \"Modificar\"\n"
      "  set 110 \"400\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  see \"400.00\"\n"
      "  keys \"{Esc}\"\n"
      "  press \"Eliminar\"\n"
      "  see \"0.00\"\n"
      "  keys \"{Esc}\"\n"
      "window ALERT\n"
      "  see \"Desea borrar registro ?\"\n"
      "  press \"Si\"\n"
      + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_TRUE(pending_lines(folder).empty());
}

// The description field shows 19 characters and scrolls to take its 35;
// the first key typed replaces what it held (here the third party's name,
// added when the document number was left).
TEST(JournalEntryScenario, TheDescriptionScrollsToTakeAllItsCharactersAndTheFirstKeyReplacesIt) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string typed = "PAGO ARRIENDO LOCAL 2 MES DE ENERO 2026";  // 39: the last 4 do not fit
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  set 104 \"15-01-2026\"\n"
      "  keys \"{Tab}\"\n"
      "  set 105 \"1.1.05.05\"\n"
      "  set 106 \"00012\"\n"
      "  set 107 \"EC\"\n"
      "  set 108 \"1\"\n"
      "  focus 109\n"
      "  see \"CLIENTE DE PRUEBA\"\n"
      "  keys \"" + typed + "\"\n"
      "  png \"" + (shots / "dlg_as_contab_detalle.png").string() + "\"\n"
      "  set 110 \"1000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  set 105 \"1.1.10.05\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window ALERT\n"
      "  see \"Desea imprimir Comprobante\"\n"
      "  press \"No\"\n"
      + kNoOtherVoucherThenLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTCON.DBF").string(), "PDT", {true, true, true});
  std::vector<std::string> details;
  for (p.go_top(); !p.eof(); p.skip(1))
    if (!p.deleted()) details.push_back(p.get(p.field_index("DETALLE")).s());
  w.close(p.number());
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0], typed.substr(0, 35));
}

// The date of the voucher typed into DLG_AS_CONTAB, which opens its lines.
const std::string kVoucherDate =
    "  set 104 \"15-01-2026\"\n"
    "  keys \"{Tab}\"\n";

// Two lines of an "NT" voucher: `amount` on the cash account, its balancing
// credit on the bank.
std::string typed_lines(const std::string& amount) {
  return "  set 105 \"1.1.05.05\"\n"
         "  set 106 \"00012\"\n"
         "  set 107 \"EC\"\n"
         "  set 108 \"1\"\n"
         "  set 110 \"" + amount + "\"\n"
         "  focus 111\n"
         "  keys \"{Enter}\"\n"
         "  set 105 \"1.1.10.05\"\n"
         "  focus 111\n"
         "  keys \"{Enter}\"\n";
}

// After "Terminar": "Guardar Asiento", no printing; `before_no` runs in the
// question for another voucher before it is answered, `after_save` are the
// windows that open between "Guardar Asiento" and that question.
std::string saved_then_leave(const std::string& before_no = "", const std::string& after_save = "") {
  return "window title \"Terminar Asiento\"\n"
         "  set 101 1\n"
         "  press \"OK\"\n" +
         after_save +
         "window ALERT\n"
         "  see \"Desea imprimir Comprobante\"\n"
         "  press \"No\"\n"
         "window ALERT\n"
         "  see \"Desea trabajar con otro comprobante\"\n" +
         before_no + "  press \"No\"\n" + app_test::kAnswerClosingQuestion;
}

const std::string kLogin =
    "window DLG_PASSWORD\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  press \"Ingresar\"\n";


// Terminal A sits in the entry with its voucher half typed while terminal
// B (another machine) opens the entry, saves a voucher and leaves; then A
// saves. Neither is asked to retry the pending journal or told it is busy,
// and the two vouchers take consecutive numbers: B's the first, though A
// was shown it while typing, and A is told the number its voucher took.
TEST(JournalEntryScenario, TwoTerminalsTypeAndSaveVouchersAtOnce) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  {
    auto first = app_test::run_zq(folder, {app_test::kCreateAdmin + app_test::kEnterPrueba +
                                               u8("window MAIN\n  press \"Cerrar la aplicación\"\n" +
                                                  app_test::kAnswerClosingQuestion),
                                           {app_test::kTerminalArg}});
    ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  }
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string a_typing = folder.path().string() + ".a_typing", b_saved = folder.path().string() + ".b_saved";
  const std::string other_machine = folder.path().string() + ".tmp";
  fs::create_directories(other_machine);
  const std::string a = kLogin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  see \"00000001\"\n" +
      kVoucherDate +
      "  touch \"" + a_typing + "\"\n"
      "  wait-file \"" + b_saved + "\"\n" +
      typed_lines("300") + "  press \"Terminar\"\n" +
      saved_then_leave("",
                       "window MSGINFO\n"
                       "  see \"El asiento se guardó con el número NT 00000002\"\n"
                       "  see \"El número 00000001 que se mostraba\"\n"
                       "  png \"" + (shots / "number_taken.png").string() + "\"\n"
                       "  check-layout\n"
                       "  press \"Aceptar\"\n"));
  const std::string b = kLogin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n" +
      kVoucherDate + typed_lines("500") + "  press \"Terminar\"\n" +
      saved_then_leave("  touch \"" + b_saved + "\"\n"));
  const pid_t pa = app_test::start_zq(folder, {a, {app_test::kTerminalArg}}, "terminal_a");
  app_test::wait_for_sign(a_typing, pa);
  app_test::RunOptions ob{b, {"0ABCDEFGH002"}};
  ob.env = {"TMPDIR=" + other_machine};
  const pid_t pb = app_test::start_zq(folder, ob, "terminal_b");
  int sa = 0, sb = 0;
  waitpid(pb, &sb, 0);
  waitpid(pa, &sa, 0);
  auto rb = app_test::collect_zq(folder, "terminal_b", sb);
  auto ra = app_test::collect_zq(folder, "terminal_a", sa);
  for (const auto& f : {a_typing, b_saved}) fs::remove(f);
  fs::remove_all(other_machine);
  EXPECT_EQ(rb.status, 0) << rb.err << rb.transcript;
  EXPECT_EQ(ra.status, 0) << ra.err << ra.transcript;
  for (const auto* r : {&ra, &rb}) EXPECT_EQ(r->transcript.find("No puede Obtener"), std::string::npos) << r->transcript;
  EXPECT_EQ(rb.transcript.find(u8("se guardó con el número")), std::string::npos) << "B saved the number it was shown";
  EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"NT00000001 500", "NT00000001 -500", "NT00000002 300",
                                                             "NT00000002 -300"}));
}

// Terminal B sits in the posting picker, which holds the pending journal
// alone; terminal A opens the journal entry. A is asked to retry or cancel
// the busy table, and on Cancelar told in a plain message that the pending
// journal is in use at another terminal: no error dialog, nothing in the
// error log. B then leaves its picker without posting.
TEST(JournalEntryScenario, ThePendingJournalHeldByAPostingTerminalIsAPlainMessage) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  pending_vouchers(folder);
  {
    auto first = app_test::run_zq(folder, {app_test::kCreateAdmin + app_test::kEnterPrueba +
                                               u8("window MAIN\n  press \"Cerrar la aplicación\"\n" +
                                                  app_test::kAnswerClosingQuestion),
                                           {app_test::kTerminalArg}});
    ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  }
  const std::string b_picking = folder.path().string() + ".b_picking", a_told = folder.path().string() + ".a_told";
  const std::string other_machine = folder.path().string() + ".tmp";
  fs::create_directories(other_machine);
  const std::string b = kLogin + app_test::kEnterPrueba + u8(
      "window MAIN\n"
      "  menu \"Módulos/Contabilidad/Procesos/Contabilizar asientos\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window PACONTABIL\n"
      "  touch \"" + b_picking + "\"\n"
      "  wait-file \"" + a_told + "\"\n"
      "  press \"Cancelar\"\n"
      + app_test::kAnswerClosingQuestion);
  const std::string a = kLogin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window ALERT\n"
      "  see \"No puede Obtener un Archivo Abierto\"\n"
      "  press \"Cancelar\"\n"
      "window MSGSTOP\n"
      "  see \"El pendiente de contabilidad está en uso en otra terminal. Intente más tarde.\"\n"
      "  check-layout\n" +
      app_test::png_step("accounting_png", "pendiente_en_uso.png") +
      "  touch \"" + a_told + "\"\n"
      "  press \"Aceptar\"\n"
      + app_test::kAnswerClosingQuestion);
  app_test::RunOptions ob{b, {"0ABCDEFGH002"}};
  ob.env = {"TMPDIR=" + other_machine};
  const pid_t pb = app_test::start_zq(folder, ob, "terminal_b");
  app_test::wait_for_sign(b_picking, pb);
  const pid_t pa = app_test::start_zq(folder, {a, {app_test::kTerminalArg}}, "terminal_a");
  int sa = 0, sb = 0;
  waitpid(pa, &sa, 0);
  waitpid(pb, &sb, 0);
  auto ra = app_test::collect_zq(folder, "terminal_a", sa);
  auto rb = app_test::collect_zq(folder, "terminal_b", sb);
  for (const auto& f : {b_picking, a_told}) fs::remove(f);
  fs::remove_all(other_machine);
  EXPECT_EQ(ra.status, 0) << ra.err << ra.transcript;
  EXPECT_EQ(rb.status, 0) << rb.err << rb.transcript;
  EXPECT_EQ(ra.transcript.find("LISTA DE ERRORES"), std::string::npos) << ra.transcript;
  EXPECT_FALSE(fs::exists(folder.file("Error/Error.Dbf"))) << "the refusal was logged as an error";
  EXPECT_EQ(pending_lines(folder).size(), 5u) << "nothing was posted nor deleted";
}

// The largest amount the entry takes shows whole in the grid and in the
// totals; a line that would carry the credits past it is refused, and the
// message says the limit.
TEST(JournalEntryScenario, TheLimitOfAmountsShowsWholeAndASumPastItIsRefused) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n" +
      kVoucherDate +
      "  set 105 \"1.1.05.05\"\n"
      "  set 106 \"00012\"\n"
      "  set 107 \"EC\"\n"
      "  set 108 \"1\"\n"
      "  set 110 \"-9999999999999.99\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  set 105 \"1.1.10.05\"\n"
      "  set 110 \"5000000000000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  see \"-9,999,999,999,999.99\"\n"
      "  png \"" + (shots / "dlg_as_contab_limit.png").string() + "\"\n"
      "  check-layout\n"
      // A second credit would carry the credits past the limit.
      "  set 110 \"-0.01\"\n"
      "  focus 111\n"
      "  keys \"{Esc}\"\n"
      "  press \"Terminar\"\n"
      "window MSGSTOP\n"
      "  see \"Con este valor los créditos del asiento pasarían de 9,999,999,999,999.99\"\n"
      "  check-layout\n"
      "  png \"" + (shots / "amount_limit.png").string() + "\"\n"
      "  press \"Aceptar\"\n" +
      saved_then_leave("",
                       "window MSGALERT\n"
                       "  see \"diferencia 4,999,999,999,999.99\"\n"
                       "  press \"Aceptar\"\n"));
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Read back to whole units: the credit at the limit and the debit, nothing
  // of the refused line.
  EXPECT_EQ(pending_lines(folder),
            (std::vector<std::string>{"NT00000001 -10000000000000", "NT00000001 5000000000000"}));
}

// The pending lines as "KEY ACCOUNT TD AMOUNT".
std::vector<std::string> pending_types(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTCON.DBF").string(), "PDT", {true, true, true});
  std::vector<std::string> rows;
  for (p.go_top(); !p.eof(); p.skip(1)) {
    if (p.deleted()) continue;
    std::string code = p.get(p.field_index("CODIGO")).s();
    code.erase(code.find_last_not_of(' ') + 1);
    rows.push_back(p.get(p.field_index("TIPO_COMP")).s() + p.get(p.field_index("COMPROBA")).s() + " " + code + " " +
                   p.get(p.field_index("TIPO")).s() + " " + std::to_string(std::lround(p.get(p.field_index("MONTO")).n())));
  }
  w.close(p.number());
  return rows;
}

// A date that does not exist is refused saying so; F4 on the account opens
// the chart's list once and its choice is the line's account; the document
// type chooser opens for an empty type and for F4, never over a type typed.
TEST(JournalEntryScenario, BadDatesAreToldF4OpensOneListAndTheTypeChooserOpensWhenAsked) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  set 104 \"51-35-3526\"\n"
      "  keys \"{Tab}\"\n"
      "  expect-focus 104\n" +
      kVoucherDate +
      // Line 1: the account through F4 on the empty field, the type chooser
      // for an empty type.
      "  focus 105\n"
      "  keys \"{F4}\"\n"
      "  set 106 \"00012\"\n"
      "  see \"CAJA GENERAL\"\n"
      "  focus 107\n"
      "  keys \"{Enter}\"\n"
      "  set 108 \"1\"\n"
      "  set 110 \"1000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      // Line 2: a type typed is taken as it is.
      "  set 105 \"1.1.10.05\"\n"
      "  set 107 \"DP\"\n"
      "  keys \"{Enter}\"\n"
      "  expect-focus 108\n"
      "  set 110 \"-400\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      // Line 3: F4 asks for the chooser over the type proposed.
      "  set 105 \"1.1.10.05\"\n"
      "  focus 107\n"
      "  keys \"{F4}\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  png \"" + (shots / "dlg_as_contab_lines.png").string() + "\"\n"
      "  check-layout\n"
      "  press \"Terminar\"\n"
      "window MSGSTOP\n"
      "  see \"Fecha inválida: 51-35-3526\"\n"
      "  png \"" + (shots / "bad_date.png").string() + "\"\n"
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      "window EDITORVS\n"
      "  set 101 \"CAJA GENERAL\"\n"
      "  png \"" + (shots / "f4_account_list.png").string() + "\"\n"
      "  press \"Seleccionar\"\n"
      "window title \"Tipo Doc.\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window title \"Tipo Doc.\"\n"
      "  png \"" + (shots / "tipo_doc.png").string() + "\"\n"
      "  check-layout\n"
      "  set 101 1\n"
      "  press \"OK\"\n" +
      saved_then_leave());
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(pending_types(folder),
            (std::vector<std::string>{"NT00000001 1.1.05.05 EC 1000", "NT00000001 1.1.10.05 DP -400",
                                      "NT00000001 1.1.10.05 CH -600"}));
}

// An unbalanced voucher is saved with a warning that gives its difference;
// printed to the screen it shows in the viewer; the picker then says why it
// cannot be posted, and the posting that was asked posts nothing.
TEST(JournalEntryScenario, AnUnbalancedVoucherIsToldAtSavingShownOnScreenAndRefusedWithItsDifference) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n" +
      kVoucherDate +
      "  set 105 \"1.1.05.05\"\n"
      "  set 106 \"00012\"\n"
      "  set 107 \"EC\"\n"
      "  set 108 \"1\"\n"
      "  set 110 \"1000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  set 105 \"1.1.10.05\"\n"
      "  set 110 \"-900\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 4\n"
      "  press \"OK\"\n"
      "window MSGALERT\n"
      "  see \"El asiento no cuadra: débitos 1,000.00, créditos 900.00, diferencia 100.00\"\n"
      "  png \"" + (shots / "unbalanced_saved.png").string() + "\"\n"
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      "window ALERT\n"
      "  see \"Desea imprimir Comprobante\"\n"
      "  press \"Si\"\n"
      "window ALERT\n"
      "  see \"A dónde desea enviar el informe\"\n"
      "  press \"Pantalla\"\n"
      "window LEAME\n"
      "  png \"" + (shots / "voucher_on_screen.png").string() + "\"\n"
      "  check-layout\n"
      "  close\n"
      "window PACONTABIL\n"
      "  set 150 \"NT00000001\"\n"
      "  double-click 150\n"
      "  press \"Cancelar\"\n"
      "window MSGALERT\n"
      "  see \"Documento no se puede contabilizar\"\n"
      "  see \"El asiento NT00000001 no cuadra: sus débitos y créditos difieren en 100.00\"\n"
      "  png \"" + (shots / "unbalanced_picker.png").string() + "\"\n"
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      + kNoOtherVoucherThenLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  const size_t viewer = r.transcript.find("\"LEAME\" title \"Informes Torvinella\"");
  ASSERT_NE(viewer, std::string::npos) << r.transcript;
  for (const std::string& row : {std::string("ASIENTO CONTABLE  NT 00000001    Fecha: 15-01-2026"),
                                 std::string("1.1.05.05            CAJA GENERAL"), std::string("1,000.00"),
                                 std::string("diferencia 100.00")})
    EXPECT_NE(r.transcript.find(row, viewer), std::string::npos) << row << "\n" << r.transcript;
  EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"NT00000001 1000", "NT00000001 -900"}));
}

}  // namespace

// A pending journal of 6,000 lines: 1,500 vouchers of four lines (every
// hundredth with a bank line among its own) and a bank voucher the list
// never shows. The list has one row per voucher from the first to the last;
// a new voucher saved beside them comes back in the list and opens with its
// own lines, and every other pending line stays.
TEST(JournalEntryScenario, OverALargePendingJournalTheListAndANewVoucherReadRight) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  chart_with_balance_records(folder);
  std::string t =
      "field CODIGO C 20\nfield TIPO_COMP C 2\nfield COMPROBA C 8\nfield FECHA_COM D 8\nfield TIPO C 2\n"
      "field NUMERO C 8\nfield CTA_DIR C 5\nfield DETALLE C 35\nfield MONTO N 18 2\nfield VENCE D 8\n"
      "field APLICA C 1\nfield TF C 2\nfield DPTO C 3\n";
  const int kVouchers = 1500;
  for (int v = 1; v <= kVouchers; ++v) {
    char number[16];
    std::snprintf(number, sizeof number, "9%07d", v);
    for (int l = 0; l < 4; ++l) {
      if (v % 100 == 0 && l == 2)
        t += std::string("row 1.1.10.05 | AJ | ") + number + " | 15-01-2026 | CH | 3 | 00012 | BANCO | 5 | | B | | BAN\n";
      t += std::string("row ") + (l % 2 ? "1.1.10.05" : "1.1.05.05") + " | AJ | " + number +
           " | 15-01-2026 | EC | 1 | 00012 | AJUSTE | " + (l < 2 ? "10" : "-10") + " | | | | CON\n";
    }
  }
  t += "row 1.1.10.05 | TR | 00000001 | 15-01-2026 | CH | 3 | 00012 | BANCOS | 5 | | B | | BAN\n";
  folder.write_table("PRUEBA/ZQPDTCON.DBF", t);
  fs::remove(folder.file("PRUEBA/ZQPDCOX1.CDX"));
  const std::vector<std::string> before = pending_lines(folder);
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
      "window MuestraPend\n"
      "  see \"AJ\"\n"
      "  see \"90000001\"\n"
      "  end 150\n"
      "  see \"90001500\"\n"
      "  png \"" + (shots / "muestrapend_large.png").string() + "\"\n"
      "  check-layout\n"
      "  press \"Nuevo\"\n"
      "window title \"Tipo de Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window DLG_AS_CONTAB\n"
      "  see \"00000001\"\n" +
      kVoucherDate + typed_lines("250") + "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window ALERT\n"
      "  see \"Desea imprimir Comprobante\"\n"
      "  press \"No\"\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"Si\"\n"
      "window MuestraPend\n"
      "  end 150\n"
      "  set 150 \"NT\"\n"
      "  press \"Modif/Elim\"\n"
      "window ALERT\n"
      "  see \"Movimiento ya existe\"\n"
      "  press \"Modificar\"\n"
      "window DLG_AS_CONTAB\n"
      "  see \"250.00\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 3\n"
      "  press \"OK\"\n"
      + kNoOtherVoucherThenLeave);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  std::vector<std::string> expected = before;
  expected.push_back("NT00000001 250");
  expected.push_back("NT00000001 -250");
  EXPECT_EQ(pending_lines(folder), expected);
}

// The entry on a screen of 800x600 (the main window as large) and on one of
// 1024x768: every field, heading and total whole, nothing overlapping, for a
// person to look at with two lines typed.
TEST(JournalEntryScenario, TheEntryFitsScreensOf800x600And1024x768) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    ProgramCopy folder;
    chart_with_balance_records(folder);
    const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba + u8(kOpenJournalEntry +
        "window title \"Tipo de Asiento\"\n"
        "  set 101 1\n"
        "  press \"OK\"\n"
        "window DLG_AS_CONTAB\n"
        "  set 104 \"15-01-2026\"\n"
        "  keys \"{Tab}\"\n"
        "  set 105 \"1.1.05.05\"\n"
        "  set 106 \"00012\"\n"
        "  set 107 \"EC\"\n"
        "  set 108 \"12345678\"\n"
        "  set 109 \"Consignación del recaudo de la semana\"\n"
        "  set 110 \"123456789.50\"\n"
        "  focus 111\n"
        "  keys \"{Enter}\"\n"
        "  set 105 \"1.1.10.05\"\n"
        "  focus 111\n"
        "  keys \"{Enter}\"\n"
        "  see \"123,456,789.50\"\n"
        "  see \"BANCOS NACIONALES\"\n"
        "  check-layout\n"
        "  png \"" + (shots / ("dlg_as_contab_" + size + ".png")).string() + "\"\n"
        "  press \"Terminar\"\n"
        "window title \"Terminar Asiento\"\n"
        "  set 101 3\n"
        "  press \"OK\"\n"
        + kNoOtherVoucherThenLeave);
    app_test::RunOptions o{scenario, {app_test::kTerminalArg}};
    o.env = {app_test::screen_setting(folder, width, height), "ZQ_MAIN_SIZE=" + size};
    auto r = app_test::run_zq(folder, o);
    EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  }
}
