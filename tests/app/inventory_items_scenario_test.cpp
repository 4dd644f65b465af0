// The item cards in the real program: a user enters PRUEBA, opens the
// items from the inventory menu and creates a composite item through its
// card, its accounts and its components; the master record, one balance
// record in periods 00 and 01 at the master's record number, the stock row
// and the components are on disk afterwards; the card's long text is kept
// in the item's memo. The product lines are kept
// from their own option.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;
// Items of the sample company (A001, A002, K001, D001, M001, S001, F001).
constexpr size_t kSampleItems = 7;

// Reads one field of a raw record image by name. A missing field gives an empty string, so an
// absent column and a blank value look alike to the assertions.
std::string text_of(dbf::Table& t, const std::string& image, const char* name) {
  const int i = t.header().field_index(name);
  if (i < 0) return {};
  // The table's memo is passed along so that a memo field such as the item's TEXTO decodes to its
  // stored text and not to a block pointer.
  const xb::Value v = dbf::decode_field(t.fields()[static_cast<size_t>(i)], image.data(), t.memo());
  // Fixed-width character fields come back padded with spaces, so they are right-trimmed before
  // being compared with plain literals.
  if (v.is_str()) return xb::rtrim_text(v.s());
  // Numeric values are rendered with std::to_string (six decimals, e.g. 10 gives "10.000000"), so
  // any expected number must be built the same way, as the reindex test does.
  if (v.is_num()) return std::to_string(v.n());
  return {};
}

// The live records of a table as {record number, value of `field`}.
std::vector<std::pair<uint32_t, std::string>> rows(const ProgramCopy& folder, const std::string& file,
                                                   const char* field) {
  std::vector<std::pair<uint32_t, std::string>> out;
  // The table is opened again on every call, so each read sees what the program last wrote to
  // disk.
  auto t = dbf::Table::open(folder.file(file).string(), true, true);
  std::string image;
  // Walks physical record numbers from 1 to the current count, so the numbers returned are real
  // record positions and can be matched against parallel files.
  for (uint32_t r = 1; r <= t->refresh_count(); ++r)
    if (t->read_record(r, image) && image[0] != '*') out.push_back({r, text_of(*t, image, field)});
  return out;
}

// Unlike rows(), counts every record, deleted ones included, so any append at all shows up in the
// result.
uint32_t records_of(const ProgramCopy& folder, const std::string& file) {
  return dbf::Table::open(folder.file(file).string(), true, true)->refresh_count();
}

// Composes one scripted session: login, opening PRUEBA, then one block per window. The card is
// filled in, then its accounts, then one component, and finally the save is confirmed. The tables
// are inspected afterwards.
TEST(InventoryItemsScenario, AnItemCreatedThroughItsCardGetsItsBalancesStockRowAndComponents) {
  // Every scenario here drives the real program through the script runner, so builds without it
  // skip instead of failing.
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // Screenshots from the png steps are collected under the build directory so the layouts can be
  // looked at after a run.
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  // Builds one script step that saves the current window as a PNG in the screenshots folder.
  auto png = [&](const char* name) { return "  png \"" + (shots / name).string() + "\"\n"; };
  // Codes are typed in lower case ("k002", "a001") while the checks expect "K002" and "A001", so
  // the assertions below also cover the program's upper-casing of codes.
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Módulos/Inventarios-Bodegas/Archivos maestros/Fichas de Inventario\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  see \"Fichas de Inventario\"\n"
                                  "  see \"TORNILLO HEXAGONAL 1/2\"\n"
                                  "  check-layout\n") +
                               png("fichas_inventario.png") +
                               u8("  press \"Nuevo\"\n"
                                  "  press \"Salir\"\n"
                                  "window ZQGETINV\n"
                                  "  see \"Creación de Ficha de Inventario\"\n"
                                  "  set 2001 \"1.4.35.05\"\n"
                                  "  set 2002 \"k002\"\n"
                                  "  set 2003 \"KIT DOBLE TORNILLO\"\n"
                                  "  set 2004 \"KIT\"\n"
                                  "  set 2006 \"1500\"\n"
                                  "  set 2014 \"S\"\n"
                                  "  set 2018 \"001\"\n"
                                  "  set 2020 \"Caja por 12 unidades, tornillo y tuerca\"\n"
                                  "  see \"MERCANCIAS BODEGA PRINCIPAL\"\n"
                                  "  check-layout\n") +
                               png("ficha_inventario.png") +
                               u8("  press \"Aceptar\"\n"
                                  "window NEWZQGETINV\n"
                                  "  see \"Códigos Contables - K002\"\n"
                                  "  set 120 \"4.1.35.05\"\n"
                                  "  set 121 \"6.1.35.05\"\n"
                                  "  set 125 \"2.4.08.05\"\n"
                                  "  check-layout\n") +
                               png("codigos_contables.png") +
                               u8("  press \"Continuar\"\n"
                                  "window ZQEDITCOMPON\n"
                                  "  see \"Componentes de:  K002  -  KIT DOBLE TORNILLO\"\n"
                                  "  set 101 \"a001\"\n"
                                  "  set 103 \"2\"\n"
                                  "  keys \"{Tab}\"\n"
                                  "  see \"TORNILLO HEXAGONAL 1/2\"\n"
                                  "  check-layout\n") +
                               png("componentes.png") +
                               u8("  press \"Terminar\"\n"
                                  "window ALERT\n"
                                  "  see \"Desea actualizar datos ?\"\n"
                                  "  press \"Si\"\n") +
                               app_test::kAnswerClosingQuestion;
  // The terminal argument is passed with the script; a non-zero status fails the test and prints
  // the error output and the transcript.
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;

  // The test process decodes the program's tables itself, so it starts its own runtime and table
  // engine before reading them.
  xb::init_runtime();
  dbf::init_engine();
  const auto master = rows(folder, "PRUEBA/ZQDFAINV.DBF", "NO_PARTE");
  // The seven sample items plus the new kit give eight live master records.
  ASSERT_EQ(master.size(), kSampleItems + 1);
  EXPECT_EQ(master.back().second, "K002");
  // The new item's physical record number in the master; the balance files must line up with it.
  const uint32_t at = master.back().first;
  // Each period's balance file must have exactly as many records as the master position of the new
  // item. If K002 sits at record 8, both .00 and .01 hold 8 records, so no period was skipped or
  // given an extra row.
  for (const char* period : {"PRUEBA/ZQDAAINV.00", "PRUEBA/ZQDAAINV.01"}) EXPECT_EQ(records_of(folder, period), at) << period;
  // The sales account typed into control 120 of the accounts window ends up in CODIGO_VEN.
  EXPECT_EQ(rows(folder, "PRUEBA/ZQDFAINV.DBF", "CODIGO_VEN").back().second, "4.1.35.05");
  // The product line chosen with code 001 is stored by name; FERRETERIA is the sample's line, also
  // seen in the product-lines browse.
  EXPECT_EQ(rows(folder, "PRUEBA/ZQDFAINV.DBF", "NOMBFAM").back().second, "FERRETERIA");
  // The long text typed into control 2020 is read back through the memo.
  EXPECT_EQ(rows(folder, "PRUEBA/ZQDFAINV.DBF", "TEXTO").back().second, "Caja por 12 unidades, tornillo y tuerca");
  // The stock row may land anywhere in the file, so any live row carrying K002 is enough.
  bool stock_row = false;
  for (const auto& [n, code] : rows(folder, "PRUEBA/ZQDAABOD.01", "NO_PARTE")) stock_row = stock_row || code == "K002";
  EXPECT_TRUE(stock_row);
  const auto parts = rows(folder, "PRUEBA/ZQCOMINV.DBF", "CODART");
  // One component was entered, and the component table is expected to end with three live rows.
  ASSERT_EQ(parts.size(), 3u);
  // The last row links kit K002 (CODART) to the part A001 typed as "a001".
  EXPECT_EQ(parts.back().second, "K002");
  EXPECT_EQ(rows(folder, "PRUEBA/ZQCOMINV.DBF", "NO_PARTE").back().second, "A001");
}

TEST(InventoryItemsScenario, AProductLineIsAddedFromItsOption) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  auto png = [&](const char* name) { return "  png \"" + (shots / name).string() + "\"\n"; };
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Módulos/Inventarios-Bodegas/Archivos maestros/Líneas de Productos\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window BROWSELINEAS\n"
                                  "  see \"FERRETERIA\"\n"
                                  "  check-layout\n") +
                               png("lineas_productos.png") +
                               u8("  press \"Nuevo\"\n"
                                  "  press \"Salir\"\n"
                                  "window DATOSLINEAS\n"
                                  "  set 101 \"002\"\n"
                                  "  set 102 \"PINTURAS\"\n"
                                  "  check-layout\n") +
                               png("linea_producto.png") +
                               u8("  press \"Aceptar\"\n") + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  // After adding PINTURAS, the lines table holds two live rows: the sample's FERRETERIA and the
  // new one, in that order.
  const auto lines = rows(folder, "PRUEBA/GRUPROD.DBF", "DESCRIPC");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.back().second, "PINTURAS");
}

// Appends a line of `code` to a movement table of the copy, as another
// terminal would have.
void add_line(const ProgramCopy& folder, const char* file, const char* code, const char* kind) {
  // Runs before the program is started, so the engine must be initialized here first.
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkArea& w = dbf::workareas().open(folder.file(file).string(), "LINEA", {true});
  // The test stops if the blank record cannot be appended, since the fields below would otherwise
  // be written nowhere.
  ASSERT_TRUE(w.append_blank());
  w.put(w.field_index("NO_PARTE"), xb::Value::str(code));
  w.put(w.field_index("TIPO"), xb::Value::str(kind));
  // This document number is the one the refusal message quotes as "SA 00000007".
  w.put(w.field_index("NUMERO"), xb::Value::str("00000007"));
  w.commit();
  // All work areas are closed so the program finds the file released when it opens it.
  dbf::workareas().close_all();
}

// The code of item A001 changed through its card: the item's movements,
// stock rows and components follow it; while a pending exit holds the old
// code the change is refused and nothing moves.
TEST(InventoryItemsScenario, AChangedItemCodeFollowsToItsRowsUnlessPendingLinesHoldIt) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  struct Case {
    bool pending;
    const char* expected;  // the code the rows carry afterwards
  } cases[] = {{false, "A009"}, {true, "A001"}};
  for (const auto& c : cases) {
    // Labels each failure with the case it came from.
    SCOPED_TRACE(c.pending);
    // A fresh copy per case, so the first case's rename cannot leak into the second.
    ProgramCopy folder;
    // An archived entry of A001 in period 01's movements; whether it follows the rename is checked
    // below.
    add_line(folder, "PRUEBA/ZQTRAINV.01", "A001", "EN");
    // Only the second case adds a pending exit of A001, which is what blocks the change.
    if (c.pending) add_line(folder, "PRUEBA/ZQPDTINV.DBF", "A001", "SA");
    std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                           u8("window MAIN\n"
                              "  menu \"Módulos/Inventarios-Bodegas/Archivos maestros/Fichas de Inventario\"\n"
                              "  press \"Cerrar la aplicación\"\n"
                              "window FoldFicha\n"
                              "  set 101 \"TORNILLO\"\n"
                              "  press \"Modificar\"\n"
                              "  press \"Salir\"\n"
                              "window ZQGETINV\n"
                              "  see \"FICHA DE INVENTARIO:  A001  -  TORNILLO HEXAGONAL 1/2\"\n"
                              "  set 2002 \"a009\"\n"
                              "  press \"Aceptar\"\n"
                              "window NEWZQGETINV\n"
                              "  press \"Continuar\"\n");
    // The refusal window appears only when a pending line holds the old code, so only that case
    // scripts it.
    if (c.pending)
      scenario += u8("window MSGSTOP\n"
                     "  see \"Hay movimientos de inventario pendientes con el artículo A001 (SA 00000007)\"\n"
                     "  press \"Aceptar\"\n");
    scenario += app_test::kAnswerClosingQuestion;
    auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    xb::init_runtime();
    dbf::init_engine();
    // The master, movement, stock and component tables are each expected to show the resulting
    // code in their first live row.
    EXPECT_EQ(rows(folder, "PRUEBA/ZQDFAINV.DBF", "NO_PARTE").front().second, c.expected);
    EXPECT_EQ(rows(folder, "PRUEBA/ZQTRAINV.01", "NO_PARTE").front().second, c.expected);
    EXPECT_EQ(rows(folder, "PRUEBA/ZQDAABOD.01", "NO_PARTE").front().second, c.expected);
    EXPECT_EQ(rows(folder, "PRUEBA/ZQCOMINV.DBF", "NO_PARTE").front().second, c.expected);
  }
}

// An item with entries this period cannot be deleted; its card stays.
TEST(InventoryItemsScenario, AnItemWithMovementsInThePeriodIsNotDeleted) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The balance record is edited before the program runs, so the engine is started here.
  xb::init_runtime();
  dbf::init_engine();
  {
    // Balance records run parallel to the master, whose first record is A001, so record 1 of
    // period 01 holds A001's balances.
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDAAINV.01").string(), "SALDOS", {true});
    w.go_to(1);
    // The record is locked before the write; the test stops if the lock cannot be taken.
    ASSERT_TRUE(w.lock_record(1));
    // Setting this period's entries to 10 gives A001 movement in the period, which is the
    // condition that blocks its deletion.
    w.put(w.field_index("ENTRA_ACT"), xb::Value::num(10, -1, 3));
    w.commit();
    dbf::workareas().close_all();
  }
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Módulos/Inventarios-Bodegas/Archivos maestros/Fichas de Inventario\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  set 101 \"TORNILLO\"\n"
                                  "  press \"Borrar\"\n"
                                  "  press \"Salir\"\n"
                                  "window MSGSTOP\n"
                                  "  see \"Cuentas con movimiento no pueden ser eliminadas\"\n"
                                  "  press \"Aceptar\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  // The master still has all seven sample items, so the refused delete removed nothing.
  EXPECT_EQ(rows(folder, "PRUEBA/ZQDFAINV.DBF", "NO_PARTE").size(), kSampleItems);
}

// Back in the opening period (00) while 01 is the last open one, no item
// can be created: the files of the periods after it would lose their
// parallel records.
TEST(InventoryItemsScenario, NoItemIsCreatedInAClosedPeriod) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The period is switched back to 00 through the period-change window before the item cards are
  // opened; Nuevo is then refused with the closed-period message.
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Empresa/Cambio de Período\"\n"
                                  "  see \"Saldos Iniciales\"\n"
                                  "  menu \"Módulos/Inventarios-Bodegas/Archivos maestros/Fichas de Inventario\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window CAMBIOPER\n"
                                  "  set 102 \"00\"\n"
                                  "  press \"Ok\"\n"
                                  "window FoldFicha\n"
                                  "  press \"Nuevo\"\n"
                                  "  press \"Salir\"\n"
                                  "window MSGSTOP\n"
                                  "  see \"No puede incluir en períodos ya cerrados.\"\n"
                                  "  press \"Aceptar\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  // Counted with records_of, deleted records included, so these checks prove nothing was even
  // appended to the master or to period 00's balances.
  EXPECT_EQ(records_of(folder, "PRUEBA/ZQDFAINV.DBF"), kSampleItems);
  EXPECT_EQ(records_of(folder, "PRUEBA/ZQDAAINV.00"), kSampleItems);
}

// A quality-control record entered from the production menu: the form
// repeats until the lot is left empty; the record is on disk afterwards.
TEST(InventoryItemsScenario, AQualityControlRecordIsEnteredThroughItsCard) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  auto png = [&](const char* name) { return "  png \"" + (shots / name).string() + "\"\n"; };
  // After Aceptar the same form opens again for another record, and Cancelar on that second form
  // ends the loop.
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Módulos/Producción/Archivos maestros/Control de Calidad\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  see \"Control de Calidad\"\n"
                                  "  press \"Nuevo\"\n"
                                  "  press \"Salir\"\n"
                                  "window DLGEDC\n"
                                  "  set 2003 \"L0001\"\n"
                                  "  set 2007 \"A001\"\n"
                                  "  set 2008 \"TORNILLO HEXAGONAL 1/2\"\n"
                                  "  set 2013 \"1.25\"\n"
                                  "  check-layout\n") +
                               png("control_calidad.png") +
                               u8("  press \"Aceptar\"\n"
                                  "window DLGEDC\n"
                                  "  press \"Cancelar\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  const auto lots = rows(folder, "PRUEBA/ZQCNTCAL.DBF", "NO_LOTE");
  // Exactly one live quality-control record, the lot entered once.
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots.front().second, "L0001");
  // ORIG was not typed in the form; the program fills it in.
  EXPECT_EQ(rows(folder, "PRUEBA/ZQCNTCAL.DBF", "ORIG").front().second, "PF");
  EXPECT_EQ(rows(folder, "PRUEBA/ZQCNTCAL.DBF", "PESO").front().second, "1.25");
}

// A stock table an earlier version left with an unkeyed second row for
// D001 (its stock script appended it when its seek missed the first): the
// inventory's reindex from the menu rebuilds the bag, makes the two rows
// one with the sum of each warehouse, and says so.
TEST(InventoryItemsScenario, TheReindexMendsAStockTableWithARepeatedUnkeyedRowAndSaysSo) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  xb::init_runtime();
  dbf::init_engine();
  // The stock table of period 01 and its index bag, which is checked against it.
  const std::string stock = folder.file("PRUEBA/ZQDAABOD.01").string(), bag = folder.file("PRUEBA/ZQDABOX1.01").string();
  {
    // The row is appended straight through the table and not through a work area, so the bag is
    // not updated and now lacks it.
    auto t = dbf::Table::open(stock, false, false);
    // Starts from a blank record so every other field keeps its empty value.
    std::string image = t->blank_record();
    for (const dbf::FieldDesc& f : t->fields()) {
      if (f.name == "NO_PARTE") dbf::encode_field(f, image.data(), xb::Value::str("D001"));
      // Six units in warehouse 01 and one in warehouse 02 for the repeated D001 row.
      if (f.name == "BOD01") dbf::encode_field(f, image.data(), xb::Value::num(6, 14, 2));
      if (f.name == "BOD02") dbf::encode_field(f, image.data(), xb::Value::num(1, 14, 2));
    }
    // The append must return a record number above zero.
    ASSERT_GT(t->append(image), 0u);
  }
  // Confirms the damage exists before the reindex: the check must report problems with the bag.
  ASSERT_NE(dbf::check_table(stock, {bag}), std::vector<std::string>{}) << "the bag should miss the new row";
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  // The reindex's report window must name the repaired stock, the index mismatch and the repeated
  // D001 rows.
  const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  "  menu \"Módulos/Inventarios-Bodegas/Procesos/Reindexar archivos\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window MSGALERT\n"
                                  "  see \"Se reparó la existencia por bodegas\"\n"
                                  "  see \"Período 01: el índice por artículo no correspondía a la tabla\"\n"
                                  "  see \"Período 01: el artículo D001 tenía varias filas\"\n"
                                  "  check-layout\n"
                                  "  png \"" + (shots / "existencia_reparada.png").string() + "\"\n"
                                  "  press \"Aceptar\"\n") +
                               app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // After the reindex the bag and the table agree again.
  EXPECT_EQ(dbf::check_table(stock, {bag}), std::vector<std::string>{});
  std::vector<std::string> d001;
  for (const auto& [n, code] : rows(folder, "PRUEBA/ZQDAABOD.01", "NO_PARTE"))
    if (code == "D001") d001.push_back(code);
  // The two D001 rows were merged into a single live row.
  EXPECT_EQ(d001.size(), 1u);
  std::vector<std::string> first;
  for (const auto& [n, v] : rows(folder, "PRUEBA/ZQDAABOD.01", "BOD01")) first.push_back(v);
  // The merged row holds the sum for warehouse 01. With 6 in the added row, the original row held
  // 4, and 4 + 6 = 10.
  EXPECT_NE(std::find(first.begin(), first.end(), std::to_string(10.0)), first.end());
}

}  // namespace
