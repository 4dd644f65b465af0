// An item's whole life through the real program, as a user of PRUEBA lives
// it: the item is created through its card, 10 units at 100 enter
// warehouse 01, 4 are transferred to warehouse 02, an exit asks for more
// than warehouse 01 holds, and the archive moves the pending lines into the
// period at weighted average cost. In a company of inventory kind "P" the
// exit above stock is warned and stored and no voucher is made; in one of
// kind "p" it is refused and the archive posts its voucher, which balances
// to the cent; the item's one stock row, keyed from its creation, takes
// every archived line. Each session is read as the user sees it (texts, grid
// cells) and the tables are read after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/inventory_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

// Each live record of a table of the copy.
void each(const ProgramCopy& folder, const std::string& file, const std::function<void(dbf::WorkArea&)>& fn) {
  xb::init_runtime();
  dbf::init_engine();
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
long cents(double v) { return std::lround(v * 100); }

uint32_t records_of(const ProgramCopy& folder, const std::string& file) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& w = W.open(folder.file(file).string(), "CONTAR", {true});
  const uint32_t n = w.record_count();
  W.close(w.number());
  return n;
}

// The company's inventory kind, as its control record keeps it.
void set_inventory_kind(const ProgramCopy& folder, const char* kind) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& c = W.open(folder.file("ZQCTL.ORG").string(), "CTL", {true});
  c.go_to(1);
  ASSERT_TRUE(c.lock_record(1));
  c.put(c.field_index("TIP_INV"), Value::str(kind));
  c.commit();
  W.close_all();
}

// The pending inventory lines as "TIPO BODEGA CANTIDAD" in record order.
std::vector<std::string> pending_lines(const ProgramCopy& folder) {
  std::vector<std::string> out;
  each(folder, "PRUEBA/ZQPDTINV.DBF", [&](dbf::WorkArea& w) {
    if (text(w, "NO_PARTE") == "T100")
      out.push_back(text(w, "TIPO") + " " + text(w, "BODEGA") + " " + std::to_string(std::lround(number(w, "CANTIDAD"))));
  });
  return out;
}

// The dialog's picture for looking at, and its layout checked.
std::string png(const char* name) { return app_test::png_step("inventory_png", name) + "  check-layout\n"; }

// The journal as the archive leaves it: each posted voucher's sum in cents,
// each account's debits less credits in cents, the pending journal's lines.
struct Journal {
  std::map<std::string, long> vouchers;
  std::map<std::string, long> balances;
  size_t pending = 0;
};

Journal journal(const ProgramCopy& folder) {
  Journal j;
  each(folder, "PRUEBA/ZQTRACON.01", [&](dbf::WorkArea& w) {
    j.vouchers[text(w, "TIPO_COMP") + text(w, "COMPROBA")] += cents(number(w, "MONTO"));
  });
  each(folder, "PRUEBA/ZQDAACON.01", [&](dbf::WorkArea& w) {
    j.balances[text(w, "ID")] = cents(number(w, "DEBITOS")) - cents(number(w, "CREDITOS"));
  });
  each(folder, "PRUEBA/ZQPDTCON.DBF", [&](dbf::WorkArea&) { ++j.pending; });
  return j;
}

const std::string kLogIn =
    "window DLG_PASSWORD\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  press \"Ingresar\"\n";

// Guardar in the voucher's end menu, no print, no other voucher.
const std::string kEndMenuSave = app_test::inventory_end_choice(1) + app_test::kNoOtherVoucher;
const std::string kSaveAndLeave = app_test::inventory_end_menu(1) + app_test::kNoOtherVoucher;

app_test::RunResult session(const ProgramCopy& folder, bool first, const std::string& steps) {
  return app_test::run_zq(folder, {(first ? app_test::kCreateAdmin : kLogIn) + app_test::kEnterPrueba +
                                       u8(steps + app_test::kAnswerClosingQuestion),
                                   {app_test::kTerminalArg}});
}

const std::string kCreateItem = app_test::inventory_menu("Archivos maestros/Fichas de Inventario") +
                                "window FoldFicha\n"
                                "  press \"Nuevo\"\n"
                                "  press \"Salir\"\n"
                                "window ZQGETINV\n"
                                "  see \"Creación de Ficha de Inventario\"\n"
                                "  set 2001 \"1.4.35.05\"\n"
                                "  set 2002 \"t100\"\n"
                                "  set 2003 \"TUERCA HEXAGONAL 1/2\"\n"
                                "  set 2004 \"UND\"\n"
                                "  press \"Aceptar\"\n"
                                "window NEWZQGETINV\n"
                                "  see \"Códigos Contables - T100\"\n"
                                "  press \"Continuar\"\n";

const std::string kEnterTen = app_test::inventory_option("Entradas de Inventario") +
                              "window DLG_ENT_SAL\n"
                              "  see \"Entrada de Inventario\"\n"
                              "  set 102 \"15-01-2026\"\n"
                              "  set 104 \"00012\"\n"
                              "  keys \"{Tab}\"\n"
                              "  set 110 \"t100\"\n"
                              "  keys \"{Tab}\"\n"
                              "  see \"TUERCA HEXAGONAL 1/2\"\n"
                              "  set 112 \"01\"\n"
                              "  set 113 \"10\"\n"
                              "  set 115 \"100\"\n"
                              "  keys \"{Enter}\"\n"
                              // The grid's row, its cells padded: BD,
                              // CANTIDAD, UNIDAD, CS.UNIT, TOTAL.
                              "  see \"> T100 \"\n"
                              "  see \"| 01 | 10.00 | UND    | 100.00 | 1,000.00\"\n"
                              "  see \"Total: 1,000.00\"\n" +
                              png("ciclo_entrada.png") +
                              kSaveAndLeave;

const std::string kTransferFour = app_test::inventory_option("Transferencias entre Bodegas") +
                                  "window DLG_TRANSF_INV\n"
                                  "  see \"Transferencia de Inventario\"\n"
                                  "  set 102 \"15-01-2026\"\n"
                                  "  set 103 \"00012\"\n"
                                  "  keys \"{Enter}{Enter}{Enter}\"\n"
                                  "  set 109 \"01\"\n"
                                  "  keys \"{Enter}\"\n"
                                  "  set 111 \"02\"\n"
                                  "  keys \"{Enter}\"\n"
                                  "  set 113 \"t100\"\n"
                                  "  keys \"{Enter}\"\n"
                                  "  set 115 \"4\"\n"
                                  "  keys \"{Enter}\"\n" +
                                  png("ciclo_transferencia.png") + kSaveAndLeave;

// An exit of 8 from warehouse 01, chosen from the stock display (the
// warehouse left empty): 01 holds 10 - 4 = 6 and 02 the 4 on their way,
// though nothing is archived yet. The display and the warning open from
// the dialog's steps and follow them.
std::string exit_above_stock(bool refused) {
  std::string s = app_test::inventory_option("Salidas de Inventario") +
                  "window DLG_ENT_SAL\n"
                  "  see \"Salida de Inventario\"\n"
                  "  set 102 \"15-01-2026\"\n"
                  "  set 104 \"00012\"\n"
                  "  keys \"{Tab}\"\n"
                  "  set 110 \"t100\"\n"
                  "  keys \"{Tab}\"\n"
                  "  set 112 \"\"\n"
                  "  set 113 \"8\"\n"
                  "  keys \"{Tab}\"\n";
  s += refused ? "  keys \"{Esc}\"\n"
               : "  set 115 \"100\"\n"
                 "  keys \"{Enter}\"\n"
                 "  see \"Total: 800.00\"\n"
                 "  press \"Terminar\"\n";
  s += "window MuestraExist\n"
       "  see \"Existencias T100\"\n"
       "  see \"Total Existencia Actual: \"\n"
       "  see \"10.00\"\n"
       "  set 101 \"PUNTO DE VENTA\"\n"
       "  see \"4.00\"\n"
       "  set 101 \"BODEGA PRINCIPAL\"\n"
       "  see \"6.00\"\n" +
       png("ciclo_existencias.png") +
       "  keys \"{Enter}\"\n";
  s += refused ? "window MSGSTOP\n" : "window MSGALERT\n";
  s += "  see \"Cantidad mayor que la existencia actual\"\n"
       "  press \"Aceptar\"\n";
  if (!refused) s += kEndMenuSave;
  return s;
}

const std::string kArchive = app_test::inventory_option("Archivar movimientos") +
                             "window PACONTABIL\n"
                             "  see \"Documentos pendientes\"\n"
                             "  press \"Sel/Des todos\"\n"
                             "  press \"Contabilizar\"\n"
                             "window DLG_CTAS_INV\n"
                             "  see \"Indique asiento y códigos contables\"\n"
                             "  set 11 \"2.2.05.05\"\n"
                             "  set 13 \"6.1.35.05\"\n"
                             "  set 15 \"6.1.35.05\"\n" +
                             png("ciclo_contrapartidas.png") +
                             "  press \"Continuar\"\n";

TEST(InventoryCycleScenario, AnItemIsCreatedMovedTransferredAndArchivedInBothInventoryKinds) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  for (const char* kind : {"P", "p"}) {
    SCOPED_TRACE(kind);
    const bool posting = std::string(kind) == "p";
    ProgramCopy folder;
    set_inventory_kind(folder, kind);

    auto r = session(folder, true, kCreateItem);
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    uint32_t item_record = 0;
    each(folder, "PRUEBA/ZQDFAINV.DBF", [&](dbf::WorkArea& w) {
      if (text(w, "NO_PARTE") == "T100") item_record = w.recno();
    });
    ASSERT_NE(item_record, 0u);
    for (const char* period : {"PRUEBA/ZQDAAINV.00", "PRUEBA/ZQDAAINV.01"})
      EXPECT_EQ(records_of(folder, period), item_record) << period;

    r = session(folder, false, kEnterTen);
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"EN 01 10"}));

    r = session(folder, false, kTransferFour);
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"EN 01 10", "SA 01 4", "EN 02 4"}));

    r = session(folder, false, exit_above_stock(posting));
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    std::vector<std::string> expected{"EN 01 10", "SA 01 4", "EN 02 4"};
    if (!posting) expected.push_back("SA 01 8");
    EXPECT_EQ(pending_lines(folder), expected);

    Journal before = journal(folder);
    r = session(folder, false, kArchive + (posting ? std::string() : app_test::kRecalculationDeclined));
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_TRUE(pending_lines(folder).empty());
    // Archived document by document, entries first; the item's balance
    // holds what its archived lines carried: 10 + 4 in, 4 (+ 8) out.
    std::vector<std::string> archived;
    long archived_value = 0;
    each(folder, "PRUEBA/ZQTRAINV.01", [&](dbf::WorkArea& w) {
      if (text(w, "NO_PARTE") != "T100") return;
      archived.push_back(text(w, "TIPO") + " " + text(w, "BODEGA") + " " +
                         std::to_string(std::lround(number(w, "CANTIDAD"))));
      archived_value += (text(w, "TIPO") == "EN" ? 1 : -1) * cents(number(w, "COSTO_TOT"));
    });
    std::sort(archived.begin(), archived.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(archived, expected);
    const double out = posting ? 4 : 12;
    long item_value = -1;
    each(folder, "PRUEBA/ZQDAAINV.01", [&](dbf::WorkArea& w) {
      if (w.recno() != item_record) return;
      EXPECT_DOUBLE_EQ(number(w, "ENTRA_ACT"), 14);
      EXPECT_DOUBLE_EQ(number(w, "SALID_ACT"), out);
      item_value = cents(number(w, "COSTO_ACT"));
    });
    EXPECT_EQ(item_value, archived_value);
    // The transfer moved stock, not value: 10 in at 100, and in kind "P"
    // 8 out at that average.
    EXPECT_EQ(item_value, posting ? 100000 : 20000);
    // The item's one stock row, keyed in its bag, took every archived line.
    std::map<std::string, double> stock;
    int stock_rows = 0;
    each(folder, "PRUEBA/ZQDAABOD.01", [&](dbf::WorkArea& w) {
      if (text(w, "NO_PARTE") != "T100") return;
      ++stock_rows;
      stock["01"] = number(w, "BOD01");
      stock["02"] = number(w, "BOD02");
    });
    EXPECT_EQ(stock_rows, 1);
    EXPECT_DOUBLE_EQ(stock["01"], posting ? 6 : -2);
    EXPECT_DOUBLE_EQ(stock["02"], 4);
    EXPECT_EQ(dbf::check_table(folder.file("PRUEBA/ZQDAABOD.01").string(), {folder.file("PRUEBA/ZQDABOX1.01").string()}),
              std::vector<std::string>{});

    // Outside kind "p" the archive adds no journal line; in kind "p" each
    // archived document's voucher is posted and balances to the cent, and
    // the accounts' balances move by what the vouchers say.
    Journal after = journal(folder);
    EXPECT_EQ(after.pending, 0u);
    std::map<std::string, long> added;
    for (const auto& [voucher, sum] : after.vouchers)
      if (!before.vouchers.count(voucher)) added[voucher] = sum;
    if (!posting) {
      EXPECT_TRUE(added.empty());
      EXPECT_EQ(after.balances, before.balances);
      continue;
    }
    EXPECT_FALSE(added.empty());
    for (const auto& [voucher, sum] : added) EXPECT_EQ(sum, 0) << voucher;
    long moved = 0;
    for (const auto& [account, balance] : after.balances) {
      const auto was = before.balances.find(account);
      moved += balance - (was == before.balances.end() ? 0 : was->second);
    }
    EXPECT_EQ(moved, 0);
    // The entry's 10 units at 100 against its counter-account; the
    // transfer, without its voucher, and the refused exit post nothing.
    EXPECT_EQ(after.balances["1.4.35.05"] - before.balances["1.4.35.05"], 100000);
    EXPECT_EQ(after.balances["1.4.35.05"] - before.balances["1.4.35.05"], item_value);
    EXPECT_EQ(after.balances["2.2.05.05"] - before.balances["2.2.05.05"], -100000);
  }
}

}  // namespace
