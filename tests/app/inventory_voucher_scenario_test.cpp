// The inventory movement vouchers in the real program: in PRUEBA a user
// enters 10 units at 100 into warehouse 01, takes out more than there is
// (warned, stored), adjusts a quantity and a value, then reopens a pending
// document to change it and deletes another; the pending file holds what
// the user saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/inventory_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::inventory_end_menu;
using app_test::inventory_option;
using app_test::kNoOtherThenLeave;
using app_test::ProgramCopy;
using app_test::u8;

// One live line of the pending inventory file, as the voucher tests compare it after the program
// has run.
struct PendingLine {
  // These hold the record's TIPO, NUMERO, NO_PARTE and BODEGA, trimmed on the right. The
  // expectations below use the kinds EN, SA and AJ.
  std::string kind, number, item, warehouse;
  // These hold CANTIDAD and COSTO_TOT read as numbers. A line with a quantity of 0 still keeps its
  // cost: the value adjustment is stored as quantity 0 and cost 500.
  double quantity = 0, cost = 0;
};

// The live lines of PRUEBA's pending inventory file, in record order.
std::vector<PendingLine> pending_lines(const ProgramCopy& folder) {
  // The runtime and the table engine are set up here in the test process, apart from the program's
  // run, so the helper can be called after any run_zq session without earlier setup.
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  // The pending file is opened from the folder copy the program just wrote to, under the alias
  // PDT.
  dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTINV.DBF").string(), "PDT", {true, true, true});
  std::vector<PendingLine> out;
  auto text = [&](const char* f) { return xb::rtrim_text(p.get(p.field_index(f)).s()); };
  // Walks the file in record order from the top. The caller sorts the rows, so this order does not
  // matter to the assertions.
  for (p.go_top(); !p.eof(); p.skip(1)) {
    // Records marked deleted are skipped. This keeps a document removed with "Eliminar" out of the
    // rows even though its records may still be in the file.
    if (p.deleted()) continue;
    out.push_back({text("TIPO"), text("NUMERO"), text("NO_PARTE"), text("BODEGA"),
                   p.get(p.field_index("CANTIDAD")).n(), p.get(p.field_index("COSTO_TOT")).n()});
  }
  // Closes the work area by its own number. Later calls to this helper, and to counter, open their
  // tables again from scratch.
  w.close(p.number());
  return out;
}

// Returns NUM_INI of record `kind` in the document table, untrimmed. After two stored entries,
// record 8 holds "00000003" and record 9 holds "00000002", so each record keeps the next number of
// one document kind.
std::string counter(const ProgramCopy& folder, uint32_t kind) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& d = w.open(folder.file("PRUEBA/ZQDOCUM.DBF").string(), "DOCS", {true, true, true});
  // Moves straight to record number `kind` with no index. The record's position is the key.
  d.go_to(kind);
  const std::string n = d.get(d.field_index("NUM_INI")).s();
  w.close(d.number());
  return n;
}

// Four program sessions run one after another on the same folder copy. Each later session depends
// on what the earlier ones stored.
TEST(InventoryVoucherScenario, EntriesExitsAndAdjustmentsAreKeptChangedAndDeletedInThePendingFile) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // Screenshots go to a folder under the build directory, created beforehand so the png steps have
  // somewhere to write.
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  // Each png step is followed by check-layout, so every screenshot is also a layout check of the
  // same window.
  auto png = [&](const char* name) { return "  png \"" + (shots / name).string() + "\"\n  check-layout\n"; };
  // Two entries: 10 at 100 of A001, then 5 at 20 of A002 after the picker's
  // "Nuevo".
  const std::string entries =
      inventory_option("Entradas de Inventario") +
      "window DLG_ENT_SAL\n"
      "  see \"Entrada de Inventario\"\n"
      "  see \"Origen\"\n"
      "  set 102 \"15-01-2026\"\n"
      "  set 104 \"00012\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"CLIENTE DE PRUEBA\"\n"
      "  set 110 \"a001\"\n"
      "  keys \"{Tab}\"\n"
      "  see \"TORNILLO HEXAGONAL 1/2\"\n"
      "  set 112 \"01\"\n"
      "  set 113 \"10\"\n"
      "  set 115 \"100\"\n"
      "  keys \"{Enter}\"\n"
      "  see \"Total: 1,000.00\"\n" +
      png("dlg_ent_sal_entrada.png") +
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n" +
      png("fin_asiento_inventario.png") +
      "  set 101 1\n"
      "  press \"OK\"\n"
      "window ALERT\n"
      "  see \"Desea imprimir Movimiento\"\n"
      "  press \"No\"\n"
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"Si\"\n"
      "window MuestraPend\n"
      "  see \"Entradas pendientes en Inventarios\"\n" +
      png("entradas_pendientes.png") +
      "  press \"Nuevo\"\n"
      "window DLG_ENT_SAL\n"
      "  see \"00000002\"\n"
      "  set 104 \"00012\"\n"
      "  keys \"{Tab}\"\n"
      "  set 110 \"a002\"\n"
      "  set 112 \"01\"\n"
      "  set 113 \"5\"\n"
      "  set 115 \"20\"\n"
      "  keys \"{Enter}\"\n" +
      inventory_end_menu(1) + kNoOtherThenLeave;
  // An exit of 25, above what warehouse 01 holds: warned and stored. The
  // warning opens from the quantity; the dialog's steps go on after it.
  const std::string exits = inventory_option("Salidas de Inventario") +
                            "window DLG_ENT_SAL\n"
                            "  see \"Salida de Inventario\"\n"
                            "  see \"Destino\"\n"
                            "  set 104 \"00012\"\n"
                            "  keys \"{Tab}\"\n"
                            "  set 110 \"a001\"\n"
                            "  set 112 \"01\"\n"
                            "  set 113 \"25\"\n"
                            "  keys \"{Tab}\"\n"
                            "  set 115 \"100\"\n"
                            "  keys \"{Enter}\"\n"
                            "  see \"Total: 2,500.00\"\n" +
                            png("dlg_ent_sal_salida.png") +
                            "  press \"Terminar\"\n"
                            "window MSGALERT\n"
                            "  see \"Cantidad mayor que la existencia actual\"\n"
                            "  press \"Aceptar\"\n"
                            "window title \"Terminar Asiento\"\n"
                            "  set 101 1\n"
                            "  press \"OK\"\n"
                            "window ALERT\n"
                            "  see \"Desea imprimir Movimiento\"\n"
                            "  press \"No\"\n" +
                            kNoOtherThenLeave;
  // A quantity adjustment of -3 (stored with its quantity, at cost 0) and
  // a value adjustment of 500.
  const std::string adjustments = inventory_option("Ajustes de Inventario") +
                                  "window DLG_ENT_SAL\n"
                                  "  see \"Ajuste de Inventario\"\n"
                                  "  set 104 \"00012\"\n"
                                  "  keys \"{Tab}\"\n"
                                  "  set 110 \"a001\"\n"
                                  "  set 112 \"01\"\n"
                                  "  set 113 \"-3\"\n"
                                  "  keys \"{Enter}\"\n"
                                  "  set 110 \"a002\"\n"
                                  "  set 112 \"01\"\n"
                                  "  set 113 \"0\"\n"
                                  "  keys \"{Tab}\"\n"
                                  "  set 115 \"500\"\n"
                                  "  keys \"{Enter}\"\n"
                                  "  see \"Total: 500.00\"\n" +
                                  png("dlg_ent_sal_ajuste.png") + inventory_end_menu(1) + kNoOtherThenLeave;
  // The first entry reopened: its line changed to 12 units; the second
  // deleted; then a new one left empty with Esc.
  const std::string change = inventory_option("Entradas de Inventario") +
                             "window MuestraPend\n"
                             "  set 150 1\n"
                             "  press \"Modif/Elim\"\n"
                             "window ALERT\n"
                             "  press \"Modificar\"\n"
                             "window DLG_ENT_SAL\n"
                             "  see \"00000001\"\n"
                             "  see \"Total: 1,000.00\"\n"
                             "  press \"Modificar\"\n"
                             "  set 113 \"12\"\n"
                             "  set 115 \"100\"\n"
                             "  keys \"{Enter}\"\n"
                             "  see \"Total: 1,200.00\"\n" +
                             inventory_end_menu(1) +
                             "window ALERT\n"
                             "  see \"Desea trabajar con otro comprobante\"\n"
                             "  press \"Si\"\n"
                             "window MuestraPend\n"
                             "  set 150 2\n"
                             "  press \"Modif/Elim\"\n"
                             "window ALERT\n"
                             "  press \"Eliminar\"\n"
                             "window ALERT\n"
                             "  see \"Desea trabajar con otro comprobante\"\n"
                             "  press \"Si\"\n"
                             "window MuestraPend\n"
                             "  press \"Nuevo\"\n"
                             // Esc on a voucher without lines leaves the option.
                             "window DLG_ENT_SAL\n"
                             "  close\n" +
                             app_test::kAnswerClosingQuestion;
  // Only the first session creates the admin user. Once it exists in the folder copy, the later
  // sessions only log in through the password dialog.
  std::string login = app_test::kCreateAdmin;
  // The order is needed. The exit must see the 10 already entered to be warned about 25. The
  // change session reopens picker row 1 and deletes row 2, which are the two entries stored first.
  for (const std::string* part : {&entries, &exits, &adjustments, &change}) {
    // Only the part is passed through u8(). The login steps and kEnterPrueba are concatenated as
    // they stand.
    auto r = app_test::run_zq(folder, {login + app_test::kEnterPrueba + u8(*part), {app_test::kTerminalArg}});
    // The first failing session stops the test, with its transcript. A later session would only
    // fail on screens the earlier one never reached.
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    login = "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n";
  }
  // The pending lines are read once, after all four sessions.
  auto lines = pending_lines(folder);
  std::vector<std::string> rows;
  // Quantities and costs are cut to whole numbers. For example, 12 units at 100 become "EN
  // 00000001 A001 01 12 1200".
  for (const auto& l : lines)
    rows.push_back(l.kind + " " + l.number + " " + l.item + " " + l.warehouse + " " +
                   std::to_string(static_cast<int>(l.quantity)) + " " + std::to_string(static_cast<int>(l.cost)));
  // The rows are sorted so the comparison holds whatever record order the changes and deletions
  // left in the file.
  std::sort(rows.begin(), rows.end());
  // The adjustment's number is never typed, so it is read from the file. Both AJ lines share it,
  // so the last one seen is enough.
  std::string adjustment;
  for (const auto& l : lines)
    if (l.kind == "AJ") adjustment = l.number;
  // The expected rows are: the first entry changed to 12 at cost 1200; the A002 entry deleted and
  // gone; the exit of 25 stored at 2500 despite the warning; the quantity adjustment at cost 0;
  // and the value adjustment with quantity 0.
  EXPECT_EQ(rows, (std::vector<std::string>{"AJ " + adjustment + " A001 01 -3 0", "AJ " + adjustment + " A002 01 0 500",
                                            "EN 00000001 A001 01 12 1200", "SA 00000001 A001 01 25 2500"}));
  // Numbers were taken only by documents stored.
  EXPECT_EQ(counter(folder, 8), "00000003");
  // One exit stored leaves record 9 at "00000002". The empty entry left with Esc did not move
  // record 8 past "00000003".
  EXPECT_EQ(counter(folder, 9), "00000002");
  // The terminal's work files went with each voucher.
  for (const char* work : {"ZQwo1inv.dbf", "BUFFER2.DBF", "a.cdx"})
    EXPECT_FALSE(fs::exists(folder.file(std::string("PRUEBA/ABCDEFGH.001/") + work))) << work;
}

}  // namespace

namespace {

// The movement file of a period: its live lines as "KIND ITEM QUANTITY".
std::vector<std::string> archived(const ProgramCopy& folder, const char* file) {
  // The same setup is done as in pending_lines, because this helper may be the first to touch the
  // engine.
  xb::init_runtime();
  dbf::init_engine();
  std::vector<std::string> out;
  // The period's movement file is read straight through a table rather than a work area.
  auto t = dbf::Table::open(folder.file(file).string(), true, true);
  std::string image;
  // Goes through record numbers 1 to refresh_count(). Records that cannot be read, or that carry
  // the dBase deletion flag '*' in their first byte, are skipped.
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    // Decodes one field of the raw record image, found by name through the header's field index.
    auto f = [&](const char* name) {
      return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index(name))], image.data(), nullptr);
    };
    // Each row has the form "EN A001 10": the kind, the trimmed item and the whole quantity.
    out.push_back(f("TIPO").s() + " " + xb::rtrim_text(f("NO_PARTE").s()) + " " +
                  std::to_string(static_cast<int>(f("CANTIDAD").n())));
  }
  return out;
}

// "Contabilizar" in the end menu: the entry is stored, printed on the
// screen through the output the user picks, and archived at once through
// the archive's own picker and counter-accounts.
TEST(InventoryVoucherScenario, AnEntryPostedAtOnceIsPrintedAndArchived) {
  // Everything happens in one session: storing the entry, printing it, and archiving it from the
  // end menu's option 4.
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  // The flow of windows is: the end menu, the print question, the output choice "Pantalla", the
  // LEAME viewer, the archive picker with everything selected, the counter-accounts dialog, and
  // then the recalculation question.
  const std::string steps = inventory_option("Entradas de Inventario") +
                            "window DLG_ENT_SAL\n"
                            "  set 102 \"15-01-2026\"\n"
                            "  set 104 \"00012\"\n"
                            "  keys \"{Tab}\"\n"
                            "  set 110 \"a001\"\n"
                            "  set 112 \"01\"\n"
                            "  set 113 \"10\"\n"
                            "  set 115 \"100\"\n"
                            "  keys \"{Enter}\"\n"
                            "  press \"Terminar\"\n"
                            "window title \"Terminar Asiento\"\n"
                            "  set 101 4\n"
                            "  press \"OK\"\n"
                            "window ALERT\n"
                            "  see \"Desea imprimir Comprobante\"\n"
                            "  press \"Si\"\n"
                            "window ALERT\n"
                            "  see \"A dónde desea enviar el informe\"\n"
                            "  press \"Pantalla\"\n"
                            "window LEAME\n"
                            "  see \"MOVIMIENTO DE INVENTARIO  EN 00000001\"\n"
                            "  see \"TORNILLO HEXAGONAL 1/2\"\n"
                            "  see \"1,000.00\"\n"
                            "  png \"" + (shots / "movimiento_en_pantalla.png").string() + "\"\n"
                            "  check-layout\n"
                            "  close\n"
                            "window PACONTABIL\n"
                            "  see \"00000001\"\n"
                            "  press \"Sel/Des todos\"\n"
                            "  press \"Contabilizar\"\n"
                            "window DLG_CTAS_INV\n"
                            "  press \"Continuar\"\n" +
                            app_test::kRecalculationDeclined + kNoOtherThenLeave;
  // A single session, so it is the one that creates the admin.
  auto r = app_test::run_zq(folder, {app_test::kCreateAdmin + app_test::kEnterPrueba + u8(steps),
                                     {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Archiving at once leaves no pending line behind.
  EXPECT_TRUE(pending_lines(folder).empty());
  // The period file ZQTRAINV.01 holds the entry as its only live line.
  EXPECT_EQ(archived(folder, "PRUEBA/ZQTRAINV.01"), std::vector<std::string>{"EN A001 10"});
}

}  // namespace

namespace {

// A transfer from the menu: ZQINV42 with TRANSINV runs the transfer dialog;
// the document stored holds its exit lines from 01 and, stored with them,
// its entry lines into 02.
TEST(InventoryVoucherScenario, ATransferIsStoredWithItsEntrySide) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  // The header is moved through with Enter, not Tab, and the date is left as suggested. The stock
  // warning still appears at Terminar.
  const std::string steps = inventory_option("Transferencias entre Bodegas") +
                            "window DLG_TRANSF_INV\n"
                            "  see \"Transferencia de Inventario\"\n"
                            "  keys \"{Enter}\"\n"
                            "  set 103 \"00012\"\n"
                            "  keys \"{Enter}{Enter}{Enter}\"\n"
                            "  set 109 \"01\"\n"
                            "  keys \"{Enter}\"\n"
                            "  set 111 \"02\"\n"
                            "  keys \"{Enter}\"\n"
                            "  set 113 \"a001\"\n"
                            "  keys \"{Enter}\"\n"
                            "  set 115 \"4\"\n"
                            "  keys \"{Enter}\"\n"
                            "  press \"Terminar\"\n"
                            "window MSGALERT\n"
                            "  see \"Cantidad mayor que la existencia actual\"\n"
                            "  press \"Aceptar\"\n"
                            "window title \"Terminar Asiento\"\n"
                            "  set 101 1\n"
                            "  press \"OK\"\n"
                            "window ALERT\n"
                            "  see \"Desea imprimir Movimiento\"\n"
                            "  press \"No\"\n" +
                            kNoOtherThenLeave;
  // A single session on a fresh folder copy, so the pending file holds only this transfer.
  auto r = app_test::run_zq(folder, {app_test::kCreateAdmin + app_test::kEnterPrueba + u8(steps),
                                     {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Rows leave out the cost. Only the sides, the number, the item, the warehouses and the quantity
  // are checked.
  std::vector<std::string> rows;
  for (const auto& l : pending_lines(folder))
    rows.push_back(l.kind + " " + l.number + " " + l.item + " " + l.warehouse + " " +
                   std::to_string(static_cast<int>(l.quantity)));
  std::sort(rows.begin(), rows.end());
  // A transfer of one item stores exactly two lines: the exit side and the entry side.
  ASSERT_EQ(rows.size(), 2u);
  // The number is read from the first sorted row, which is the EN side. For example, "EN T0000001
  // A001 02 4" gives substr(3, 8) = "T0000001".
  const std::string number = rows[0].substr(3, 8);
  // Both sides share the number. The entry goes into 02 and the exit comes from 01, each with the
  // 4 units.
  EXPECT_EQ(rows, (std::vector<std::string>{"EN " + number + " A001 02 4", "SA " + number + " A001 01 4"}));
  // Transfers are numbered by their own counter, with its letter.
  EXPECT_EQ(number.substr(0, 1), "T");
}

}  // namespace
