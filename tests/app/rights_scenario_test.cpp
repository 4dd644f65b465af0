// Rights in the whole program: a user denied "Plan de Cuentas",
// "Contabilizar asientos" and "Seleccionar Empresa" is refused, with the
// rights message naming the option, on every other way to them: a script
// of the company entry calling the chart by name, "Incluir cuentas al
// plan" in the processes, the journal entry's Terminar › "Contabilizar"
// (the voucher stays pending, unposted) and the bar's button. And a lock
// alert of a table another terminal holds, cancelled, ends the journal
// entry before its dialog opens.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/zq_run.h"
#include "dbf/table.h"
#include "xbase/value.h"

namespace {

namespace fs = std::filesystem;
using app_test::kTerminalArg;
using app_test::ProgramCopy;
using app_test::u8;

const std::string kLogin =
    "window DLG_PASSWORD\n"
    "  set 11 \"admin\"\n"
    "  set 13 \"secreto1\"\n"
    "  press \"Ingresar\"\n";

fs::path png_path(const std::string& name) {
  fs::path dir = fs::path(ZQ_BINARY_DIR) / "app_png";
  fs::create_directories(dir);
  fs::remove(dir / name);
  return dir / name;
}

// Sets places of the only user's rights fields to "0".
void deny(const ProgramCopy& folder, const std::vector<std::pair<const char*, int>>& places) {
  auto t = dbf::Table::open(folder.file("Saclaves.org").string(), false, false);
  std::string rec;
  ASSERT_TRUE(t->read_record(1, rec));
  for (const auto& [field, place] : places) {
    const int i = t->header().field_index(field);
    ASSERT_GE(i, 0) << field;
    const dbf::FieldDesc& f = t->fields()[static_cast<size_t>(i)];
    std::string rights = rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
    rights[static_cast<size_t>(place) - 1] = '0';
    dbf::encode_field(f, rec.data(), xb::Value::str(rights));
  }
  t->write_record(1, rec);
}

// The refusal the user reads, for the option named.
std::string refusal(const std::string& option, const std::string& png = "") {
  return "window MSGSTOP\n" + u8("  see \"Usted no tiene autorización para esta opción.\"\n") + "  see \"" +
         u8(option) + "\"\n" + (png.empty() ? "" : "  check-layout\n  png \"" + png + "\"\n") +
         "  press \"Aceptar\"\n";
}

// Lines of the pending journal: "TIPO_COMP COMPROBA" of each live line.
std::vector<std::string> pending_vouchers(const ProgramCopy& folder) {
  std::vector<std::string> out;
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTCON.DBF").string(), true, true);
  const int type = t->header().field_index("TIPO_COMP"), number = t->header().field_index("COMPROBA");
  std::string rec;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    if (!t->read_record(r, rec) || rec[0] == '*') continue;
    const auto& ft = t->fields()[static_cast<size_t>(type)];
    const auto& fn = t->fields()[static_cast<size_t>(number)];
    out.push_back(rec.substr(static_cast<size_t>(ft.offset), static_cast<size_t>(ft.width)) + " " + rec.substr(static_cast<size_t>(fn.offset), static_cast<size_t>(fn.width)));
  }
  return out;
}

TEST(RightsScenario, ALimitedUserIsRefusedOnEveryOtherRouteToWhatTheMenuGreys) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  auto first = app_test::run_zq(folder, {app_test::kLoginAndLeave, {kTerminalArg}});
  ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  // Plan de Cuentas, Contabilizar asientos, Seleccionar Empresa.
  deny(folder, {{"V19", 1}, {"V21", 1}, {"V40", 1}});
  // The company's entry script calls the chart by name.
  folder.write("ZQESCOGE.ZQ", app_test::read_file(folder.file("ZQESCOGE.ZQ")) + "ZQCON31()\r\n");
  const std::string shot = png_path("rights_refused.png").string();
  const std::string scenario =
      kLogin + app_test::kEnterPrueba + refusal("Plan de Cuentas") +
      u8("window MAIN\n"
         "  menu \"Módulos/Contabilidad/Procesos/Incluir cuentas al plan\"\n"
         "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
         "  press \"Seleccionar Empresa\"\n"
         "  press \"Cerrar la aplicación\"\n") +
      refusal("Plan de Cuentas", shot) +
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
      "  set 109 \"Apertura de caja\"\n"
      "  set 110 \"1000\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  set 105 \"1.1.10.05\"\n"
      "  focus 111\n"
      "  keys \"{Enter}\"\n"
      "  press \"Terminar\"\n"
      "window title \"Terminar Asiento\"\n"
      "  set 101 4\n"
      "  press \"OK\"\n"
      "window ALERT\n"
      "  see \"Desea imprimir Comprobante\"\n"
      "  press \"No\"\n" +
      refusal("Contabilizar asientos") +
      "window ALERT\n"
      "  see \"Desea trabajar con otro comprobante\"\n"
      "  press \"No\"\n" +
      refusal("Seleccionar Empresa") + u8(app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(shot));
  // Saved, as the entry's own right allows, and left pending: not posted.
  const std::vector<std::string> pending = pending_vouchers(folder);
  EXPECT_EQ(pending, std::vector<std::string>(2, "NT 00000001")) << r.transcript;
}

// Another terminal holds the chart's cards: the journal entry waits, asks
// (in front of the main window) and, cancelled, ends without its dialog.
TEST(RightsScenario, ACancelledLockAlertKeepsTheJournalEntryClosed) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  auto first = app_test::run_zq(folder, {app_test::kLoginAndLeave, {kTerminalArg}});
  ASSERT_EQ(first.status, 0) << first.err << first.transcript;
  const std::string at_main = folder.path().string() + ".at_main", held = folder.path().string() + ".held";
  const std::string shot = png_path("lock_alert_cancelled.png").string();
  const std::string scenario = kLogin + app_test::kEnterPrueba +
                               u8("window MAIN\n"
                                  // The chart, left at once, closes the tables
                                  // the company's entry opened.
                                  "  menu \"Módulos/Contabilidad/Archivos maestros/Plan de Cuentas\"\n"
                                  "  touch \"" + at_main + "\"\n"
                                  "  wait-file \"" + held + "\"\n"
                                  "  menu \"Módulos/Contabilidad/Transacciones/Asientos contables\"\n"
                                  "  press \"Cerrar la aplicación\"\n"
                                  "window FoldFicha\n"
                                  "  press \"Salir\"\n"
                                  "window ALERT\n"
                                  "  see \"No puede Obtener un Archivo Abierto en este Momento.\"\n"
                                  "  see \"ZQMAE\"\n"
                                  "  check-layout\n"
                                  "  png \"" + shot + "\"\n"
                                  "  press \"Cancelar\"\n") +
                               u8(app_test::kAnswerClosingQuestion);
  const pid_t pid = app_test::start_zq(folder, {scenario, {kTerminalArg}}, "held");
  int status = 0;
  bool ended = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(at_main) && !ended && std::chrono::steady_clock::now() < give_up) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    auto hold = dbf::Table::open(folder.file("PRUEBA/ZQMAE.DBF").string(), false, false);
    std::ofstream(held).put(0);
    if (!ended) waitpid(pid, &status, 0);
  }
  auto r = app_test::collect_zq(folder, "held", status);
  fs::remove(at_main);
  fs::remove(held);
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(r.err.find(u8("escenario falló")), std::string::npos) << r.err;
  EXPECT_EQ(r.transcript.find("DLG_AS_CONTAB"), std::string::npos) << r.transcript;
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
