// The inventory archive in the real program: pending entry and exit lines
// of PRUEBA are archived from the inventory menu through the document
// picker and the counter-account dialog (a document of another month is
// left out with a warning); the lines leave ZQPDTINV, enter
// the period's movement file, and the item's balance and stock per
// warehouse change. In a copy whose inventory kind is "p" the archive's
// voucher is posted into the journal and balances to the cent.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "accounting/ledger_checker.h"
#include "app/inventory_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

// Each live record of a table of the copy.
void each(const ProgramCopy& folder, const std::string& file, const std::function<void(dbf::WorkArea&)>& fn) {
  if (!fs::exists(folder.file(file))) return;
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& w = W.open(folder.file(file).string(), "LEER", {true});
  for (uint32_t r = 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    if (!w.deleted()) fn(w);
  }
  W.close(w.number());
}

double number(dbf::WorkArea& w, const char* f) { return w.get(w.field_index(f)).n(); }
std::string text(dbf::WorkArea& w, const char* f) { return xb::rtrim_text(w.get(w.field_index(f)).s()); }

struct Pending {
  const char *kind, *number, *item, *warehouse;
  double quantity, cost;
  int month;
};

// Pending lines as the voucher options leave them; the company's inventory
// kind set to `kind`.
void prepare(const ProgramCopy& folder, const char* kind, const std::vector<Pending>& lines) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& p = W.open(folder.file("PRUEBA/ZQPDTINV.DBF").string(), "PONER", {true});
  for (const Pending& l : lines) {
    ASSERT_TRUE(p.append_blank());
    p.put(p.field_index("TIPO"), Value::str(l.kind));
    p.put(p.field_index("NUMERO"), Value::str(l.number));
    p.put(p.field_index("NO_PARTE"), Value::str(l.item));
    p.put(p.field_index("BODEGA"), Value::str(l.warehouse));
    p.put(p.field_index("CANTIDAD"), Value::num(l.quantity, -1, 2));
    p.put(p.field_index("COSTO_TOT"), Value::num(l.cost, -1, 2));
    p.put(p.field_index("FECHA_TRA"), Value::date(xb::ymd_to_day(2026, l.month, 15)));
    p.put(p.field_index("PROV_CLI"), Value::str("00000"));
    p.put(p.field_index("LCONTB"), Value::logical(true));
    p.flush_record();
  }
  p.commit();
  W.close(p.number());
  W.select(0);
  dbf::WorkArea& c = W.open(folder.file("ZQCTL.ORG").string(), "CTL", {true});
  c.go_to(1);
  ASSERT_TRUE(c.lock_record(1));
  c.put(c.field_index("TIP_INV"), Value::str(kind));
  c.commit();
  W.close_all();
}

// An entry of 10 units of A001 at 100 in warehouse 01 and an exit of 4 from
// it; with `february`, a value adjustment dated in the next month.
std::vector<Pending> entry_and_exit(bool february) {
  std::vector<Pending> lines = {{"EN", "00000001", "A001", "01", 10, 1000, 1}, {"SA", "00000002", "A001", "01", 4, 400, 1}};
  if (february) lines.push_back({"AJ", "00000003", "A001", "01", 0, 50, 2});
  return lines;
}

// The archive's picker and counter-account dialog; `from_menu`: the option
// is chosen first from the main window.
// In a company of kind "P" (`recalculation`) the archive's question on the
// costs follows, declined.
std::string archive_steps(const fs::path& shots, bool february = false, bool from_menu = true, bool recalculation = true) {
  const std::string menu = u8("window MAIN\n"
                              "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Archivar movimientos\"\n"
                              "  press \"Cerrar la aplicación\"\n");
  return (from_menu ? menu : std::string()) +
         u8("window PACONTABIL\n"
            "  see \"Documentos pendientes\"\n"
            "  see \"00000001\"\n"
            "  press \"Sel/Des todos\"\n"
            "  press \"Contabilizar\"\n"
            "window DLG_CTAS_INV\n"
            "  see \"Indique asiento y códigos contables\"\n"
            "  see \"Contrapartida de Entrada:\"\n"
            "  see \"2.2.05.05\"\n"
            "  set 15 \"6.1.35.05\"\n"
            "  check-layout\n"
            "  png \"") +
         (shots / "contrapartidas.png").string() + "\"\n" + u8("  press \"Continuar\"\n") +
         (february ? u8("window MSGALERT\n"
                        "  see \"ATENCION !!!!\"\n"
                        "  see \"Eligió Transacciones que no pertenecen al\"\n"
                        "  keys \"{Enter}\"\n")
                   : std::string()) +
         (recalculation ? u8(app_test::kRecalculationDeclined) : std::string());
}

TEST(InventoryArchiveScenario, PendingLinesAreArchivedIntoTheMovementsBalancesAndStock) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  prepare(folder, "P", entry_and_exit(true));
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + archive_steps(shots, true) + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // The adjustment of another month stays pending.
  std::vector<std::string> pending;
  each(folder, "PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea& w) { pending.push_back(text(w, "TIPO") + text(w, "NUMERO")); });
  EXPECT_EQ(pending, std::vector<std::string>{"AJ00000003"});
  std::vector<std::string> moved;
  each(folder, "PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea& w) {
    moved.push_back(text(w, "TIPO") + " " + text(w, "NO_PARTE") + " " + std::to_string(std::lround(number(w, "COSTO_TOT"))));
  });
  EXPECT_EQ(moved, (std::vector<std::string>{"EN A001 1000", "SA A001 400"}));
  each(folder, "PRUEBA/ZQDAAINV.01", [&](dbf::WorkArea& w) {
    if (w.recno() != 1) return;
    EXPECT_DOUBLE_EQ(number(w, "ENTRA_ACT"), 10);
    EXPECT_DOUBLE_EQ(number(w, "SALID_ACT"), 4);
    EXPECT_DOUBLE_EQ(number(w, "COSTO_ACT"), 600);
    EXPECT_DOUBLE_EQ(number(w, "ULT_COPAC"), 100);
  });
  each(folder, "PRUEBA/ZQDAABOD.01", [&](dbf::WorkArea& w) {
    if (text(w, "NO_PARTE") == "A001") {
      EXPECT_DOUBLE_EQ(number(w, "BOD01"), 6);
    }
  });
  // The counter-accounts are kept for the next archive.
  each(folder, "PRUEBA/ZQWOR10.DBF", [&](dbf::WorkArea& w) { EXPECT_EQ(text(w, "CTA_AJ"), "6.1.35.05"); });
  // Outside kind "p" no journal lines come from the archive.
  size_t journal = 0;
  each(folder, "PRUEBA/ZQPDTCON.DBF", [&](dbf::WorkArea&) { ++journal; });
  each(folder, "PRUEBA/ZQTRACON.01", [&](dbf::WorkArea&) { ++journal; });
  EXPECT_EQ(journal, 0u);
}

TEST(InventoryArchiveScenario, InKindPTheArchiveVoucherIsPostedAndBalances) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  prepare(folder, "p", entry_and_exit(false));
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + archive_steps(shots, false, true, false) + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  size_t pending_journal = 0;
  each(folder, "PRUEBA/ZQPDTCON.DBF", [&](dbf::WorkArea&) { ++pending_journal; });
  EXPECT_EQ(pending_journal, 0u);
  std::map<std::string, long> vouchers;
  std::vector<std::string> posted;
  each(folder, "PRUEBA/ZQTRACON.01", [&](dbf::WorkArea& w) {
    const long cents = std::lround(number(w, "MONTO") * 100);
    vouchers[text(w, "TIPO_COMP") + text(w, "COMPROBA")] += cents;
    posted.push_back(text(w, "CODIGO") + " " + text(w, "TIPO_COMP") + text(w, "COMPROBA") + " " + std::to_string(cents));
  });
  EXPECT_EQ(posted, (std::vector<std::string>{"1.4.35.05 EN00000001 100000", "2.2.05.05 EN00000001 -100000",
                                              "1.4.35.05 SA00000002 -40000", "6.1.35.05 SA00000002 40000"}));
  for (const auto& [key, sum] : vouchers) EXPECT_EQ(sum, 0) << key;
  std::map<std::string, double> debits, credits;
  each(folder, "PRUEBA/ZQDAACON.01", [&](dbf::WorkArea& w) {
    debits[text(w, "ID")] = number(w, "DEBITOS");
    credits[text(w, "ID")] = number(w, "CREDITOS");
  });
  EXPECT_DOUBLE_EQ(debits["1.4.35.05"], 1000);
  EXPECT_DOUBLE_EQ(credits["1.4.35.05"], 400);
  EXPECT_DOUBLE_EQ(credits["2.2.05.05"], 1000);
  EXPECT_DOUBLE_EQ(debits["6.1.35.05"], 400);
  // And the books as a whole, read by the independent checker.
  for (const std::string& fault : ledgertest::check_ledger((folder.path() / "PRUEBA/").string(), {}))
    ADD_FAILURE() << fault;
}

// A line in a warehouse the stock table has no column for stays pending
// ("Existen movimientos sin archivar"); once the warehouse is made and the
// stock squared ("ZQdabod" from the warehouses' option), it archives.
TEST(InventoryArchiveScenario, ALineOfAWarehouseWithoutAColumnWaitsForTheSquaring) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  prepare(folder, "P", {{"EN", "00000005", "A002", "03", 2, 20, 1}, {"EN", "00000005", "A001", "01", 1, 10, 1}});
  const std::string archive = u8("window PACONTABIL\n"
                                 "  press \"Sel/Des todos\"\n"
                                 "  press \"Contabilizar\"\n"
                                 "window DLG_CTAS_INV\n"
                                 "  press \"Continuar\"\n");
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Archivar movimientos\"\n"
         "  menu \"Módulos/Contabilidad/Archivos maestros/Bodegas\"\n"
         "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Archivar movimientos\"\n"
         "  press \"Cerrar la aplicación\"\n") +
      archive +
      u8("window MSGALERT\n"
         "  see \"Existen movimientos sin archivar\"\n"
         "  keys \"{Enter}\"\n" +
         app_test::kRecalculationDeclined +
         "window FoldFicha\n"
         "  see \"Fichas de Bodegas\"\n"
         "  press \"Nuevo\"\n"
         "  press \"Salir\"\n"
         "window FICHABOD\n"
         "  set 11 \"03\"\n"
         "  set 13 \"BODEGA SUR\"\n"
         "  set 15 \"1.4.35.05\"\n"
         "  press \"Aceptar\"\n"
         "window ALERT\n"
         "  see \"Desea Cuadrar saldos ?\"\n"
         "  press \"Si\"\n") +
      archive + u8(app_test::kRecalculationDeclined) + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  size_t pending = 0;
  each(folder, "PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea&) { ++pending; });
  EXPECT_EQ(pending, 0u);
  std::map<std::string, double> stock;
  each(folder, "PRUEBA/ZQDAABOD.01", [&](dbf::WorkArea& w) {
    stock[text(w, "NO_PARTE") + "/01"] = number(w, "BOD01");
    stock[text(w, "NO_PARTE") + "/03"] = number(w, "BOD03");
  });
  EXPECT_DOUBLE_EQ(stock["A002/03"], 2);
  EXPECT_DOUBLE_EQ(stock["A001/01"], 1);
  bool column = false;
  each(folder, "PRUEBA/ZQDAABOD.00", [&](dbf::WorkArea& w) { column = w.field_index("BOD03") >= 0; });
  EXPECT_TRUE(column);
}

// An entry entered through the voucher dialog, then archived from the menu:
// the line the user typed reaches the movements, the balance and the stock.
TEST(InventoryArchiveScenario, AnEntryTypedInTheVoucherIsArchived) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Entradas de Inventario\"\n"
         "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Archivar movimientos\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window DLG_ENT_SAL\n" +
         app_test::kTenOfA001Typed + "  see \"Total: 1,000.00\"\n" + app_test::inventory_end_menu(1) +
         app_test::kNoOtherVoucher) +
      archive_steps(shots, false, false) + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  size_t pending = 0;
  each(folder, "PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea&) { ++pending; });
  EXPECT_EQ(pending, 0u);
  std::vector<std::string> moved;
  each(folder, "PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea& w) {
    moved.push_back(text(w, "TIPO") + " " + text(w, "NO_PARTE") + " " + text(w, "PROV_CLI") + " " +
                    std::to_string(std::lround(number(w, "COSTO_TOT"))));
  });
  EXPECT_EQ(moved, std::vector<std::string>{"EN A001 00012 1000"});
  each(folder, "PRUEBA/ZQDAAINV.01", [&](dbf::WorkArea& w) {
    if (w.recno() != 1) return;
    EXPECT_DOUBLE_EQ(number(w, "ENTRA_ACT"), 10);
    EXPECT_DOUBLE_EQ(number(w, "COSTO_ACT"), 1000);
    EXPECT_DOUBLE_EQ(number(w, "ULT_COSTO"), 100);
  });
  each(folder, "PRUEBA/ZQDAABOD.01", [&](dbf::WorkArea& w) {
    if (text(w, "NO_PARTE") == "A001") {
      EXPECT_DOUBLE_EQ(number(w, "BOD01"), 10);
    }
  });
}

// Terminal B archives three documents (entries 101 and 103, exit 102) and
// stops, mid-way, at a balance record another process holds; terminal A
// opening its entries meanwhile is told in a plain message that another
// terminal is archiving. B is then killed. A's next opening of the entries
// finishes B's archive first and says so: none of the three is pending any
// more, and the entry A types and archives next comes in once, after them,
// as if B had not been cut.
TEST(InventoryArchiveScenario, AnArchiveAtAnotherTerminalIsWaitedForAndADeadOneFinishedFirst) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  prepare(folder, "P",
          {{"EN", "00000101", "A001", "01", 10, 1000, 1},
           {"SA", "00000102", "A001", "01", 4, 0, 1},
           {"EN", "00000103", "A002", "02", 5, 250, 1}});
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  // Another process holds A002's balance record (the sample's second item):
  // B archives entry 101 and waits at entry 103.
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& held = W.open(folder.file("PRUEBA/ZQDAAINV.01").string(), "RETENIDO", {true});
  ASSERT_TRUE(held.lock_record(2));
  const std::string b_waits = folder.path().string() + ".b_waits";
  const std::string other_machine = folder.path().string() + ".tmp";
  fs::create_directories(other_machine);
  const std::string b = app_test::kCreateAdmin + app_test::kEnterPrueba +
                        u8("window MAIN\n"
                           "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Archivar movimientos\"\n"
                           "window PACONTABIL\n"
                           "  press \"Sel/Des todos\"\n"
                           "  press \"Contabilizar\"\n"
                           "window DLG_CTAS_INV\n"
                           "  set 15 \"6.1.35.05\"\n"
                           "  press \"Continuar\"\n"
                           "window MSGSTOP\n"
                           "  see \"El registro solicitado se encuentra en uso en otra terminal\"\n"
                           "  touch \"" + b_waits + "\"\n"
                           "  wait-file \"" + b_waits + ".never\"\n");
  app_test::RunOptions ob{b, {"0ABCDEFGH002"}};
  ob.env = {"TMPDIR=" + other_machine};
  const pid_t pb = app_test::start_zq(folder, ob, "terminal_b");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool ended = false;
  while (!fs::exists(b_waits) && !ended && std::chrono::steady_clock::now() < give_up) {
    ended = waitpid(pb, &status, WNOHANG) == pb;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!fs::exists(b_waits)) {
    if (!ended) {
      ::kill(pb, SIGKILL);
      waitpid(pb, &status, 0);
    }
    const auto r = app_test::collect_zq(folder, "terminal_b", status);
    FAIL() << r.err << r.transcript;
  }
  ASSERT_TRUE(fs::exists(folder.file("PRUEBA/ZQPDTINV.ARC")));
  const std::string kLogIn =
      "window DLG_PASSWORD\n"
      "  set 11 \"admin\"\n"
      "  set 13 \"secreto1\"\n"
      "  press \"Ingresar\"\n";
  auto a = app_test::run_zq(folder, {kLogIn + app_test::kEnterPrueba +
                                         u8(app_test::inventory_option("Entradas de Inventario") +
                                            "window MSGSTOP\n"
                                            "  see \"Otra terminal está archivando los movimientos de inventario\"\n"
                                            "  check-layout\n" +
                                            app_test::png_step("inventory_png", "archivando_en_otra_terminal.png") +
                                            "  press \"Aceptar\"\n" + app_test::kAnswerClosingQuestion),
                                     {app_test::kTerminalArg}});
  ::kill(pb, SIGKILL);
  waitpid(pb, &status, 0);
  W.close(held.number());
  fs::remove(b_waits);
  fs::remove_all(other_machine);
  ASSERT_EQ(a.status, 0) << a.err << a.transcript;
  EXPECT_EQ(a.transcript.find("LISTA DE ERRORES"), std::string::npos) << a.transcript;
  ASSERT_TRUE(fs::exists(folder.file("PRUEBA/ZQPDTINV.ARC"))) << "B died with its archive half done";

  a = app_test::run_zq(
      folder, {kLogIn + app_test::kEnterPrueba +
                   u8("window MAIN\n"
                      "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Entradas de Inventario\"\n"
                      "  menu \"Módulos/Inventarios-Bodegas/Transacciones/Archivar movimientos\"\n"
                      "  press \"Cerrar la aplicación\"\n"
                      "window MSGALERT\n"
                      "  see \"El archivo de movimientos de inventario que había quedado interrumpido se terminó\"\n"
                      "  check-layout\n" +
                      app_test::png_step("inventory_png", "archivo_interrumpido_terminado.png") +
                      "  press \"Aceptar\"\n"
                      // Nothing of B's entries is pending: a new entry opens.
                      "window DLG_ENT_SAL\n"
                      "  see \"Entrada de Inventario\"\n" +
                      app_test::a001_typed("6") + "  see \"Total: 600.00\"\n" +
                      app_test::inventory_end_menu(1) + app_test::kNoOtherVoucher +
                      "window PACONTABIL\n"
                      "  press \"Sel/Des todos\"\n"
                      "  press \"Contabilizar\"\n"
                      "window DLG_CTAS_INV\n"
                      "  set 15 \"6.1.35.05\"\n"
                      "  press \"Continuar\"\n" +
                      app_test::kRecalculationDeclined + app_test::kAnswerClosingQuestion),
               {app_test::kTerminalArg}});
  ASSERT_EQ(a.status, 0) << a.err << a.transcript;
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQPDTINV.ARC")));
  size_t pending = 0;
  each(folder, "PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea&) { ++pending; });
  EXPECT_EQ(pending, 0u);
  // Each line once, B's in kind and number order, then A's entry.
  std::vector<std::string> moved;
  each(folder, "PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea& w) {
    moved.push_back(text(w, "TIPO") + text(w, "NUMERO") + " " + text(w, "NO_PARTE") + " " +
                    std::to_string(std::lround(number(w, "CANTIDAD"))) + " " +
                    std::to_string(std::lround(number(w, "COSTO_TOT"))));
  });
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(moved.begin(), moved.begin() + 3),
            (std::vector<std::string>{"EN00000101 A001 10 1000", "EN00000103 A002 5 250", "SA00000102 A001 4 400"}));
  EXPECT_EQ(moved[3].substr(0, 2), "EN");
  EXPECT_EQ(moved[3].substr(10), " A001 6 600");
  // Worked by hand: A001 takes 10 at 100, gives 4 at that average (400) and
  // takes 6 at 100: 12 units worth 1200; A002 holds its 5 units worth 250.
  each(folder, "PRUEBA/ZQDAAINV.01", [&](dbf::WorkArea& w) {
    if (w.recno() == 1) {
      EXPECT_DOUBLE_EQ(number(w, "ENTRA_ACT"), 16);
      EXPECT_DOUBLE_EQ(number(w, "SALID_ACT"), 4);
      EXPECT_DOUBLE_EQ(number(w, "COSTO_ACT"), 1200);
      EXPECT_DOUBLE_EQ(number(w, "ULT_COPAC"), 100);
    } else if (w.recno() == 2) {
      EXPECT_DOUBLE_EQ(number(w, "ENTRA_ACT"), 5);
      EXPECT_DOUBLE_EQ(number(w, "COSTO_ACT"), 250);
    }
  });
  std::map<std::string, double> stock;
  each(folder, "PRUEBA/ZQDAABOD.01", [&](dbf::WorkArea& w) {
    if (text(w, "NO_PARTE") == "A001") stock["A001/01"] += number(w, "BOD01");
    if (text(w, "NO_PARTE") == "A002") stock["A002/02"] += number(w, "BOD02");
  });
  EXPECT_DOUBLE_EQ(stock["A001/01"], 12);
  EXPECT_DOUBLE_EQ(stock["A002/02"], 5);
}

}  // namespace
