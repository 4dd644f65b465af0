// The inventory processes in the real program, from the inventory menu:
// an exit of 10 D001 (4 on hand at 300) archived short, then an entry of
// 20 at 50 archived and the costs recalculated at the archive's question;
// the recosting by a fixed factor with its voucher in the pending journal;
// the repricing by a factor; the reversal of an archived document.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/inventory_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

constexpr const char* kShots = "inventory_png";

const std::string kLogIn =
    "window DLG_PASSWORD\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  press \"Ingresar\"\n";

int64_t cents(const Value& v) { return std::llround(v.n() * 100); }

// A pending line of D001 in warehouse 01, dated in January 2026.
void pending(const ProgramCopy& folder, const char* kind, const char* number, double quantity, double cost, int day) {
  app_test::append_record(folder, "PRUEBA/ZQPDTINV.DBF",
                          {{"TIPO", Value::str(kind)},
                           {"NUMERO", Value::str(number)},
                           {"NO_PARTE", Value::str("D001")},
                           {"BODEGA", Value::str("01")},
                           {"CANTIDAD", Value::num(quantity, -1, 2)},
                           {"COSTO_TOT", Value::num(cost, -1, 2)},
                           {"FECHA_TRA", Value::date(xb::ymd_to_day(2026, 1, day))},
                           {"PROV_CLI", Value::str("00000")},
                           {"LCONTB", Value::logical(true)}});
  // Its bag is made again by the program's next opening.
  fs::remove(folder.file("PRUEBA/ZQPDINX1.CDX"));
}

// A field of a record of a table of the copy, written in place.
void put(const ProgramCopy& folder, const char* file, uint32_t record, const char* field, const Value& v) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& W = dbf::workareas();
  W.select(0);
  dbf::WorkArea& w = W.open(folder.file(file).string(), "PONER", {true});
  w.go_to(record);
  ASSERT_TRUE(w.lock_record(record));
  w.put(w.field_index(field), v);
  w.commit();
  W.close(w.number());
}

// The archive from the menu, everything pending chosen; the recalculation's
// question answered with `answer`.
std::string archive(const char* answer, const std::string& shot = "") {
  return u8("window PACONTABIL\n"
            "  press \"Sel/Des todos\"\n"
            "  press \"Contabilizar\"\n"
            "window DLG_CTAS_INV\n"
            "  set 15 \"6.1.35.05\"\n"
            "  press \"Continuar\"\n"
            "window ALERT\n"
            "  see \"¿ Desea recalcular costos ?\"\n") +
         (shot.empty() ? std::string() : "  check-layout\n" + app_test::png_step(kShots, shot)) + "  press \"" +
         answer + "\"\n";
}

const std::string kArchiveOption = u8("  menu \"Módulos/Inventarios-Bodegas/Transacciones/Archivar movimientos\"\n");
std::string process(const char* option) { return u8("  menu \"Módulos/Inventarios-Bodegas/Procesos/") + option + "\"\n"; }

TEST(InventoryProcessesScenario, ArchiveShortRecalculateRecostRepriceAndReverse) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  pending(folder, "SA", "00000001", 10, 0, 10);
  put(folder, "ZQCTL.ORG", 1, "TIP_INV", Value::str("P"));
  // D001 is the master's fourth item.
  put(folder, "PRUEBA/ZQDFAINV.DBF", 4, "PRECIO_A", Value::num(1234.56, -1, 2));

  // The exit archived with 4 on hand: its cost and the item's marker -1.
  auto r = app_test::run_zq(folder, {app_test::kCreateAdmin + app_test::kEnterPrueba + "window MAIN\n" + kArchiveOption +
                                         "  press \"Cerrar la aplicación\"\n" + archive("Cancelar", "recalcular.png") +
                                         u8(app_test::kAnswerClosingQuestion),
                                     {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  ASSERT_EQ(app_test::field_values(folder, "PRUEBA/ZQTRAINV.01", "COSTO_TOT").size(), 1u);
  EXPECT_EQ(cents(app_test::field_values(folder, "PRUEBA/ZQTRAINV.01", "COSTO_TOT")[0]), -100);
  EXPECT_EQ(cents(app_test::field_values(folder, "PRUEBA/ZQDAAINV.01", "ULT_COPAC")[3]), -100);

  // The entry of 20 at 50, archived, and the costs recalculated: the exit
  // takes 4 x 300 + 6 x 50 = 1,500; D001 keeps 14 at 50 = 700. Then the
  // recosting by 10 %: D001 700.00 -> 770.00 (55.00 each), M001 12,000.00
  // -> 13,200.00 (660.00 each), the voucher 1.4.35.05 +1,270.00 against
  // the counter-account -1,270.00; and the repricing of price A by 1.15:
  // 1,234.56 -> 1,420 (whole units).
  pending(folder, "EN", "00000002", 20, 1000, 20);
  const std::string recost =
      u8("window TMIMENU\n"
         "  see \"Criterio\"\n"
         "  set 102 1\n"
         "  press \"Continuar\"\n"
         "window RECOSTEO1\n"
         "  see \"Recosteo según Factor Fijo\"\n"
         "  set 11 \"10\"\n"
         "  set 13 \"4.2.10.05\"\n"
         "  set 15 \"77\"\n"
         "  set 17 \"31-01-2026\"\n"
         "  check-layout\n") +
      app_test::png_step(kShots, "recosteo_factor.png") +
      "  press \"Aceptar\"\n"
      "window ZQRANGO\n"
      "  press \"Continuar\"\n"
      "window MSGINFO\n"
      "  see \"Verifique Asiento Contable en el Pendiente de Contabilidad\"\n"
      "  press \"Aceptar\"\n";
  const std::string reprice = u8("window CAMBIOPRECIO\n"
                                 "  see \"Cambio de Precios\"\n"
                                 "  set 11 \"A\"\n"
                                 "  set 12 1\n"
                                 "  set 14 \"1.15\"\n"
                                 "  check-layout\n") +
                              app_test::png_step(kShots, "cambio_precios.png") +
                              "  press \"Aceptar\"\n"
                              "window ZQRANGO\n"
                              "  press \"Continuar\"\n"
                              "window MSGINFO\n" +
                              u8("  see \"Se cambió el precio de\"\n") + "  press \"Aceptar\"\n";
  r = app_test::run_zq(folder, {kLogIn + app_test::kEnterPrueba + "window MAIN\n" + kArchiveOption +
                                    process("Recosteo de inventario") + process("Cambio de precios") +
                                    "  press \"Cerrar la aplicación\"\n" + archive("Continuar") + recost + reprice +
                                    u8(app_test::kAnswerClosingQuestion),
                                {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  std::vector<int64_t> costs;
  for (const Value& v : app_test::field_values(folder, "PRUEBA/ZQTRAINV.01", "COSTO_TOT", "NO_PARTE", "D001"))
    costs.push_back(cents(v));
  // The exit, the entry, the recosting's adjustment.
  EXPECT_EQ(costs, (std::vector<int64_t>{150000, 100000, 7000}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQTRAINV.01", "NUMERO", "NO_PARTE", "M001"),
            std::vector<std::string>{"AJINV"});
  for (const Value& v : app_test::field_values(folder, "PRUEBA/ZQTRAINV.01", "CANT_PROC")) EXPECT_EQ(v.n(), 0);
  const auto value = app_test::field_values(folder, "PRUEBA/ZQDAAINV.01", "COSTO_ACT");
  const auto average = app_test::field_values(folder, "PRUEBA/ZQDAAINV.01", "ULT_COPAC");
  EXPECT_EQ(cents(value[3]), 77000);
  EXPECT_EQ(cents(average[3]), 5500);
  EXPECT_EQ(cents(value[4]), 1320000);
  EXPECT_EQ(cents(average[4]), 66000);
  std::vector<std::string> voucher;
  const auto accounts = app_test::column(folder, "PRUEBA/ZQPDTCON.DBF", "CODIGO");
  const auto amounts = app_test::field_values(folder, "PRUEBA/ZQPDTCON.DBF", "MONTO");
  const auto details = app_test::column(folder, "PRUEBA/ZQPDTCON.DBF", "DETALLE");
  for (size_t i = 0; i < accounts.size() && i < amounts.size() && i < details.size(); ++i)
    voucher.push_back(accounts[i] + " " + details[i] + " " + std::to_string(cents(amounts[i])));
  EXPECT_EQ(voucher, (std::vector<std::string>{"1.4.35.05 RECOSTEO DE INVENTARIO 127000",
                                               "4.2.10.05 CORRECCION MONETARIA -127000"}));
  EXPECT_EQ(cents(app_test::field_values(folder, "PRUEBA/ZQDFAINV.DBF", "PRECIO_A", "NO_PARTE", "D001")[0]), 142000);

  // The entry goes back to pending from the reversal's prompt.
  r = app_test::run_zq(folder, {kLogIn + app_test::kEnterPrueba + "window MAIN\n" +
                                    process(u8("Reversión de documentos").c_str()) +
                                    "  press \"Cerrar la aplicación\"\n"
                                    "window LEER_DATOS\n"
                                    "  see \"Mov.1\"\n"
                                    "  set 101 \"EN\"\n"
                                    "  set 102 \"2\"\n"
                                    "  check-layout\n" +
                                    app_test::png_step(kShots, "reversion.png") +
                                    "  press \"Continuar\"\n"
                                    "window MSGALERT\n" +
                                    u8("  see \"Debe ejecutar el proceso de recálculo de costos, despues de archivar\"\n") +
                                    "  press \"Aceptar\"\n" + u8(app_test::kAnswerClosingQuestion),
                                {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTINV.DBF", "NUMERO"), std::vector<std::string>{"00000002"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQTRAINV.01", "NUMERO", "TIPO", "EN"), std::vector<std::string>{});
}

}  // namespace
