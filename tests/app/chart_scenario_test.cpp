// The chart of accounts in the real program: a user enters PRUEBA, opens
// the chart from the menu and adds an account through its card; the card,
// its name and its balance record (at the same record number in periods
// 00 and 01) are on disk afterwards. A renamed account's balance records
// carry its new code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string field(dbf::Table& t, const std::string& image, const char* name) {
  const auto& f = t.fields()[static_cast<size_t>(t.header().field_index(name))];
  return dbf::decode_field(f, image.data(), nullptr).is_str()
             ? xb::rtrim_text(dbf::decode_field(f, image.data(), nullptr).s())
             : std::to_string(static_cast<long>(dbf::decode_field(f, image.data(), nullptr).n()));
}

// The record `r` of a table, or the first live record whose `key` field is
// `value` when r is 0; empty when none.
std::string find(const ProgramCopy& folder, const std::string& file, const char* key, const std::string& value,
                 const char* wanted, uint32_t* recno = nullptr) {
  auto t = dbf::Table::open(folder.file(file).string(), true, true);
  std::string image;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    if (field(*t, image, key) != value) continue;
    if (recno) *recno = r;
    return field(*t, image, wanted);
  }
  return {};
}

TEST(ChartScenario, AnAccountAddedThroughTheChartsCardGetsItsNameAndBalanceRecords) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window MAIN\n"
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Plan de Cuentas\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  see \"Plan de Cuentas\"\n"
                                  "  see \"CAJA GENERAL\"\n"
                                  "  press \"Nuevo\"\n"
                                  "  see \"CAJA AUXILIAR\"\n"
                                  "  press \"Salir\"\n"
                                  "window FICHACON\n"
                                  "  set 11 \"1.1.05.15\"\n"
                                  "  set 13 \"CAJA AUXILIAR\"\n"
                                  "  set 17 \"Retención\"\n"
                                  "  press \"Aceptar\"\n"
                                  + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // The balance records' "Incluyendo cuenta en período 00" ended with them.
  EXPECT_NE(r.transcript.find(u8("text 1 say \"Seleccione su opción\"")), std::string::npos) << r.transcript;

  xb::init_runtime();
  dbf::init_engine();
  uint32_t name_rec = 0;
  const std::string balance = find(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.1.05.15", "APU_DAA");
  const std::string name = find(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.1.05.15", "APU_NOM");
  ASSERT_FALSE(balance.empty()) << "the card was written";
  EXPECT_EQ(find(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.1.05.15", "TIPO_CTA"), "R");
  EXPECT_EQ(find(folder, "PRUEBA/ZQNOM.DBF", "CODIGO", "1.1.05.15", "NOMBRE", &name_rec), "CAJA AUXILIAR");
  EXPECT_EQ(std::to_string(name_rec), name);
  for (const char* period : {"PRUEBA/ZQDAACON.00", "PRUEBA/ZQDAACON.01"}) {
    uint32_t at = 0;
    EXPECT_EQ(find(folder, period, "ID", "1.1.05.15", "ID", &at), "1.1.05.15") << period;
    EXPECT_EQ(std::to_string(at), balance) << period;
    EXPECT_EQ(dbf::Table::open(folder.file(period).string(), true, true)->refresh_count(), at) << period;
  }
}

TEST(ChartScenario, ARenamedAccountKeepsItsBalanceRecordsUnderItsNewCode) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  xb::init_runtime();
  dbf::init_engine();
  const std::string balance = find(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.1.05.10", "APU_DAA");
  ASSERT_FALSE(balance.empty());
  // The installation's renaming script lets a code without movements or
  // sub-accounts change.
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window MAIN\n"
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Plan de Cuentas\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  set 101 \"CAJAS MENORES\"\n"
                                  "  press \"Modificar\"\n"
                                  "  see \"1.1.05.11\"\n"
                                  "  press \"Salir\"\n"
                                  "window FICHACON\n"
                                  "  see \"CAJAS MENORES\"\n"
                                  "  set 11 \"1.1.05.11\"\n"
                                  "  press \"Aceptar\"\n"
                                  + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  EXPECT_EQ(find(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.1.05.11", "APU_DAA"), balance);
  EXPECT_TRUE(find(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.1.05.10", "APU_DAA").empty());
  for (const char* period : {"PRUEBA/ZQDAACON.00", "PRUEBA/ZQDAACON.01"}) {
    uint32_t at = 0;
    EXPECT_EQ(find(folder, period, "ID", "1.1.05.11", "ID", &at), "1.1.05.11") << period;
    EXPECT_EQ(std::to_string(at), balance) << period;
    EXPECT_TRUE(find(folder, period, "ID", "1.1.05.10", "ID").empty()) << period;
  }
}

TEST(ChartScenario, TheOtherAccountingMasterFilesOpenFromTheMenu) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window MAIN\n"
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Presupuestos\"\n"
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Bodegas\"\n"
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Consecutivos de documentos\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  see \"Presupuesto mes :    Enero 2026\"\n"
                                  "  see \"CAJA GENERAL\"\n"
                                  "  press \"Salir\"\n"
                                  "window FoldFicha\n"
                                  "  see \"Fichas de Bodegas\"\n"
                                  "  see \"GN General\"\n"
                                  "  press \"Salir\"\n"
                                  "window ALERT\n"
                                  "  see \"Desea Cuadrar saldos ?\"\n"
                                  "  press \"No\"\n"
                                  "window CONSECUTIVOS\n"
                                  "  check-layout\n"
                                  "  see \"EGRESO DE CAJA\"\n"
                                  "  press \"Salir\"\n"
                                  + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
}

// F4 in the warehouse card's account field opens the chart's list once; the
// account chosen there is the warehouse's.
TEST(ChartScenario, F4InTheWarehouseCardChoosesItsAccount) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string scenario = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window MAIN\n"
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Bodegas\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  see \"Fichas de Bodegas\"\n"
                                  "  press \"Nuevo\"\n"
                                  "  press \"Salir\"\n"
                                  "window FICHABOD\n"
                                  "  set 11 \"07\"\n"
                                  "  set 13 \"BODEGA NORTE\"\n"
                                  "  set 15 \"caja gen\"\n"
                                  "  keys \"{F4}\"\n"
                                  "  press \"Aceptar\"\n"
                                  "window EDITORVS\n"
                                  "  see \"CAJA GENERAL\"\n"
                                  "  press \"Seleccionar\"\n"
                                  "window ALERT\n"
                                  "  see \"Desea Cuadrar saldos ?\"\n"
                                  "  press \"No\"\n"
                                  + app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  xb::init_runtime();
  dbf::init_engine();
  EXPECT_EQ(find(folder, "PRUEBA/ZQBOD.DBF", "CODBOD", "07", "GRUPO"), "1.1.05.05");
}

uint32_t records_of(const ProgramCopy& folder, const char* file) {
  return dbf::Table::open(folder.file(file).string(), true, true)->refresh_count();
}

// A terminal killed while it adds an account (its balance records written,
// the name waiting for another terminal's lock of the names table) leaves
// the add half done; the next user who opens the chart is told, and the
// balance records go back out: the files stay parallel to the chart.
TEST(ChartScenario, AnAccountLeftHalfAddedByAKilledTerminalIsTakenBackWhenTheChartOpens) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  namespace fs = std::filesystem;
  ProgramCopy folder;
  xb::init_runtime();
  dbf::init_engine();
  const uint32_t balances = records_of(folder, "PRUEBA/ZQDAACON.00");
  ASSERT_EQ(records_of(folder, "PRUEBA/ZQDAACON.01"), balances);
  const uint32_t names = records_of(folder, "PRUEBA/ZQNOM.DBF");
  const std::string waiting = folder.path().string() + ".waiting";
  {
    // The other terminal: it holds the names table, so the add waits there.
    dbf::WorkArea& held = dbf::workareas().open(folder.file("PRUEBA/ZQNOM.DBF").string(), "HELD", {true});
    ASSERT_TRUE(held.lock_file());
    const std::string killed = u8(app_test::kCreateAdmin + app_test::kEnterPrueba +
                                  "window MAIN\n"
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Plan de Cuentas\"\n"
                                  // The steps after Nuevo run inside the wait for
                                  // the names table, once the card was accepted.
                                  "window FoldFicha\n"
                                  "  press \"Nuevo\"\n"
                                  "  touch \"" + waiting + "\"\n"
                                  "  wait-file \"" + waiting + ".never\"\n"
                                  "window FICHACON\n"
                                  "  set 11 \"1.1.05.15\"\n"
                                  "  set 13 \"CAJA AUXILIAR\"\n"
                                  "  press \"Aceptar\"\n");
    const pid_t pid = app_test::start_zq(folder, {killed, {app_test::kTerminalArg}}, "killed");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool ended = false;
    while (!fs::exists(waiting) && !ended && std::chrono::steady_clock::now() < give_up) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool at_the_name = fs::exists(waiting);
    if (!ended) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (!at_the_name) {
      const auto r = app_test::collect_zq(folder, "killed", status);
      FAIL() << r.err << r.transcript;
    }
    fs::remove(waiting);
    dbf::workareas().close_all();
  }
  ASSERT_TRUE(fs::exists(folder.file("PRUEBA/ZQMAE.INC"))) << "the add was cut short after its first writes";
  EXPECT_EQ(records_of(folder, "PRUEBA/ZQDAACON.00"), balances + 1);

  const fs::path shots = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(shots);
  const std::string next = u8("window DLG_PASSWORD\n"
                              "  set 11 \"admin\"\n"
                              "  set 13 \"secreto1\"\n"
                              "  press \"Ingresar\"\n" +
                              app_test::kEnterPrueba +
                              "window MAIN\n"
                              "  menu \"Módulos/Contabilidad/Archivos maestros/Plan de Cuentas\"\n"
                              "  press \"Cerrar la aplicación\"\n"
                              "window MSGALERT\n"
                              "  see \"La cuenta 1.1.05.15 había quedado a medio incluir\"\n"
                              "  see \"Inclúyala de nuevo\"\n"
                              "  check-layout\n"
                              "  png \"" + (shots / "cuenta_a_medio_incluir.png").string() + "\"\n"
                              "  press \"Aceptar\"\n"
                              "window FoldFicha\n"
                              "  see \"Plan de Cuentas\"\n"
                              "  press \"Salir\"\n" +
                              app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {next, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQMAE.INC")));
  for (const char* period : {"PRUEBA/ZQDAACON.00", "PRUEBA/ZQDAACON.01"}) {
    EXPECT_EQ(records_of(folder, period), balances) << period;
    EXPECT_TRUE(find(folder, period, "ID", "1.1.05.15", "ID").empty()) << period;
  }
  EXPECT_TRUE(find(folder, "PRUEBA/ZQMAE.DBF", "CODIGO", "1.1.05.15", "CODIGO").empty());
  EXPECT_TRUE(find(folder, "PRUEBA/ZQNOM.DBF", "CODIGO", "1.1.05.15", "CODIGO").empty());
  EXPECT_LE(records_of(folder, "PRUEBA/ZQNOM.DBF"), names + 1);
}

}  // namespace
