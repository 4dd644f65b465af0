// Transfers between warehouses in the real program: in PRUEBA a user enters
// 10 units of A001 into warehouse 01 and transfers 4 of them to warehouse
// 02; the pending file holds the exit side in 01 and the entry side in 02,
// tied by number and stamp, and the stock the next transfer shows counts
// both sides. The transfer is then changed (its old entry side replaced)
// and deleted (both sides go).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/inventory_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

namespace fs = std::filesystem;
using app_test::inventory_end_menu;
using app_test::inventory_option;
using app_test::kNoOtherThenLeave;
using app_test::kTenOfA001Typed;
using app_test::ProgramCopy;
using app_test::u8;

// The live lines of PRUEBA's pending inventory file as "kind number item
// warehouse quantity cost" plus, for a transfer's, its voucher flag ("C"
// with an accounting voucher, "-" without) and stamp, sorted.
std::vector<std::string> pending_lines(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTINV.DBF").string(), "PDT", {true, true, true});
  std::vector<std::string> out;
  auto text = [&](const char* f) { return xb::rtrim_text(p.get(p.field_index(f)).s()); };
  auto whole = [&](const char* f) { return std::to_string(static_cast<int>(p.get(p.field_index(f)).n())); };
  for (p.go_top(); !p.eof(); p.skip(1)) {
    if (p.deleted()) continue;
    std::string line = text("TIPO") + " " + text("NUMERO") + " " + text("NO_PARTE") + " " + text("BODEGA") + " " +
                       whole("CANTIDAD") + " " + whole("COSTO_TOT");
    if (p.get(p.field_index("TRNSF")).l())
      line += std::string(p.get(p.field_index("LCONTB")).l() ? " C " : " - ") + text("FECHA") + text("HORA");
    out.push_back(line);
  }
  w.close(p.number());
  std::sort(out.begin(), out.end());
  return out;
}

// The header of a new transfer from `from` to `to`.
std::string transfer_header(const char* from, const char* to) {
  return std::string("window DLG_TRANSF_INV\n"
                     "  see \"Transferencia de Inventario\"\n"
                     "  set 102 \"15-01-2026\"\n"
                     "  set 103 \"00012\"\n"
                     "  keys \"{Tab}\"\n"
                     "  see \"CLIENTE DE PRUEBA\"\n"
                     "  set 109 \"") +
         from + "\"\n  keys \"{Tab}\"\n  set 111 \"" + to + "\"\n  keys \"{Tab}\"\n";
}

TEST(InventoryTransferScenario, ATransferKeepsBothSidesPendingAndIsChangedAndDeletedWhole) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "inventory_png";
  fs::create_directories(shots);
  auto png = [&](const char* name) { return "  png \"" + (shots / name).string() + "\"\n  check-layout\n"; };
  const std::string entry = inventory_option("Entradas de Inventario") +
                            "window DLG_ENT_SAL\n" + kTenOfA001Typed +
                            inventory_end_menu(1) + kNoOtherThenLeave;
  // 4 of A001 from 01 to 02, the accounting voucher chosen. Nothing is
// archived yet, so the suggested cost is 0: the archive costs an exit.
  const std::string transfer = inventory_option("Transferencias entre Bodegas") + transfer_header("01", "02") +
                               "  see \"PUNTO DE VENTA\"\n"
                               "  set 113 \"a001\"\n"
                               "  keys \"{Tab}\"\n"
                               "  see \"TORNILLO HEXAGONAL 1/2\"\n"
                               "  set 115 \"4\"\n"
                               "  keys \"{Enter}\"\n"
                               "  see \"T0000001\"\n"
                               "  see \"No se generará Asiento Contable correspondiente a la presente Transferencia\"\n" +
                               png("dlg_transf_inv_sin_asiento.png") +
                               "  set 120 1\n"
                               "  see \"Se generará Asiento Contable correspondiente a la presente Transferencia\"\n" +
                               png("dlg_transf_inv_con_asiento.png") + inventory_end_menu(1) + kNoOtherThenLeave;
  // A second transfer sees both pending sides: 4 arrived in 02, where 5 are
  // moved back (warned, stored) without an accounting voucher.
  const std::string stock = inventory_option("Transferencias entre Bodegas") +
                            "window MuestraPend\n"
                            "  see \"Transferencias pendientes en Inventarios\"\n"
                            "  press \"Nuevo\"\n" +
                            transfer_header("02", "01") +
                            "  set 113 \"a001\"\n"
                            "  keys \"{Tab}\"\n"
                            "  set 115 \"5\"\n"
                            "  keys \"{Enter}\"\n"
                            "  press \"Terminar\"\n"
                            "window title \"Atención.....\"\n"
                            "  see \"Cantidad mayor que la existencia actual.\"\n"
                            "  see \"Stock en Bodega  [02]:  4.00\"\n"
                            "  press \"Aceptar\"\n"
                            "window title \"Terminar Asiento\"\n"
                            "  set 101 1\n"
                            "  press \"OK\"\n"
                            "window ALERT\n"
                            "  press \"No\"\n" +
                            kNoOtherThenLeave;
  std::string login = app_test::kCreateAdmin;
  auto run = [&](const std::string& part) {
    auto r = app_test::run_zq(folder, {login + app_test::kEnterPrueba + u8(part), {app_test::kTerminalArg}});
    login = "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n";
    return r;
  };
  for (const std::string* part : {&entry, &transfer, &stock}) {
    auto r = run(*part);
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  }
  std::vector<std::string> saved = pending_lines(folder);
  ASSERT_EQ(saved.size(), 5u) << ::testing::PrintToString(saved);
  // The second transfer's sides, without the voucher's flag.
  const std::string back = saved[4].substr(saved[4].size() - 16);
  EXPECT_EQ(saved[2], "EN T0000002 A001 01 5 0 - " + back);
  EXPECT_EQ(saved[4], "SA T0000002 A001 02 5 0 - " + back);
  saved.erase(saved.begin() + 4);
  saved.erase(saved.begin() + 2);
  EXPECT_EQ(saved[0], "EN 00000001 A001 01 10 1000");
  const std::string stamp = saved[2].substr(saved[2].size() - 16);
  EXPECT_EQ(saved[1], "EN T0000001 A001 02 4 0 C " + stamp);
  EXPECT_EQ(saved[2], "SA T0000001 A001 01 4 0 C " + stamp);

  // Changed to 3 units: the new lines carry a new stamp, the old entry
  // side is gone.
  const std::string change = inventory_option("Transferencias entre Bodegas") +
                             "window MuestraPend\n"
                             "  set 150 1\n"
                             "  press \"Modif/Elim\"\n"
                             "window ALERT\n"
                             "  press \"Modificar\"\n"
                             "window DLG_TRANSF_INV\n"
                             "  see \"T0000001\"\n"
                             "  see \"PUNTO DE VENTA\"\n"
                             "  press \"Modificar\"\n"
                             "  set 115 \"3\"\n"
                             "  keys \"{Enter}\"\n"
                             "  see \"3.00\"\n" +
                             inventory_end_menu(1) + kNoOtherThenLeave;
  {
    auto r = run(change);
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  }
  std::vector<std::string> changed = pending_lines(folder);
  ASSERT_EQ(changed.size(), 5u) << ::testing::PrintToString(changed);
  changed.erase(changed.begin() + 4);
  changed.erase(changed.begin() + 2);
  const std::string restamp = changed[2].substr(changed[2].size() - 16);
  EXPECT_NE(restamp, stamp);
  EXPECT_EQ(changed[1], "EN T0000001 A001 02 3 0 C " + restamp);
  EXPECT_EQ(changed[2], "SA T0000001 A001 01 3 0 C " + restamp);

  // Deleted from the picker: both sides go, the other documents stay.
  const std::string remove = inventory_option("Transferencias entre Bodegas") +
                             "window MuestraPend\n"
                             "  set 150 1\n"
                             "  press \"Modif/Elim\"\n"
                             "window ALERT\n"
                             "  press \"Eliminar\"\n" +
                             kNoOtherThenLeave;
  {
    auto r = run(remove);
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  }
  EXPECT_EQ(pending_lines(folder), (std::vector<std::string>{"EN 00000001 A001 01 10 1000",
                                                             "EN T0000002 A001 01 5 0 - " + back,
                                                             "SA T0000002 A001 02 5 0 - " + back}));
}

}  // namespace
