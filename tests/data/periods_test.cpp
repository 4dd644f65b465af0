// Periods of the sample company: a new period's balance tables start with
// the previous period's closing values and none of its movement, are put in
// place whole or not at all, and leave the previous period as it was; the
// change of period moves the period, the working date and the catalogue's
// last period; the picker left with Esc inside a company keeps it.
#include "data/periods.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../common/company_folder.h"
#include "data/terminal_registry.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "engine_faults.h"
#include "keep_disk_sync.h"

extern char** environ;

namespace {

using xb::Value;
namespace fs = std::filesystem;

class Periods : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
    xb::declare_public("G_PERIODO", Value::str("01"), true);
    xb::declare_public("G_NUMEMP", Value::integer(1), true);
    xb::declare_public("LSELEEMPRE", Value::logical(true), true);
    for (const char* v : {"G_ULTPER", "G_ULTINV", "G_ULTGES", "G_ULTBAN"})
      xb::declare_public(v, Value::str("01"), true);
  }
  void TearDown() override {
    engine_faults().write_fault = nullptr;
    CompanyTest::TearDown();
  }

  // Field `name` of record `rec` of a company file.
  Value field(const std::string& file, uint32_t rec, const char* name) {
    auto t = dbf::Table::open(folder.file("PRUEBA/" + file), true, true);
    std::string image;
    EXPECT_TRUE(t->read_record(rec, image)) << file << " " << rec;
    const int i = t->header().field_index(name);
    if (i < 0 || image.empty()) return Value();
    return dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr);
  }
  uint32_t count(const std::string& file) {
    return dbf::Table::open(folder.file("PRUEBA/" + file), true, true)->refresh_count();
  }
  bool deleted(const std::string& file, uint32_t rec) {
    auto t = dbf::Table::open(folder.file("PRUEBA/" + file), true, true);
    std::string image;
    return t->read_record(rec, image) && image[0] == '*';
  }
  // January of record 6 moved: opening 100, debits 500, credits 200, budget
  // 50, last line on 20 January; record 3 deleted.
  void january_with_movement() {
    auto t = dbf::Table::open(folder.file("PRUEBA/ZQDAACON.01"), false, false);
    std::string image;
    ASSERT_TRUE(t->read_record(6, image));
    auto put = [&](const char* name, const Value& v) {
      dbf::encode_field(t->fields()[static_cast<size_t>(t->header().field_index(name))], image.data(), v);
    };
    put("SALDO_ANT", Value::num(100));
    put("DEBITOS", Value::num(500));
    put("CREDITOS", Value::num(200));
    put("PRESUP", Value::num(50));
    put("FECHA_AL", Value::date(xb::ymd_to_day(2026, 1, 20)));
    t->write_record(6, image);
    ASSERT_TRUE(t->read_record(3, image));
    image[0] = '*';
    t->write_record(3, image);
  }
  bool work_files_left() {
    for (const auto& e : fs::directory_iterator(folder.file("PRUEBA")))
      if (e.path().filename().string().rfind(".~", 0) == 0) return true;
    return false;
  }
};

TEST_F(Periods, TypedPeriodsAndTheirFirstDays) {
  const struct {
    const char* typed;
    const char* two;
  } typed[] = {{"5", "05"}, {"05", "05"}, {" 7", "07"}, {"13", "13"}, {"0", "00"}, {"", ""}, {"ab", ""}, {"123", ""}};
  for (const auto& c : typed) EXPECT_EQ(data::period_two_digits(c.typed), c.two) << c.typed;
  const int32_t start = xb::ymd_to_day(2026, 1, 1);
  const struct {
    const char* period;
    int y, m, d;
  } days[] = {{"00", 2025, 12, 1}, {"01", 2026, 1, 1}, {"02", 2026, 2, 1}, {"12", 2026, 12, 1}, {"13", 2026, 12, 31}};
  for (const auto& c : days)
    EXPECT_EQ(data::period_first_day(c.period, start), xb::ymd_to_day(c.y, c.m, c.d)) << c.period;
}

TEST_F(Periods, ANewPeriodStartsWithThePreviousClosingBalancesAndNoMovement) {
  // Record 6 (bank group 1.1.10.) carries period 00's debits into January.
  const double carried_debits = field("ZQDAACON.01", 6, "DEBITO_ACC").n();
  ASSERT_GT(carried_debits, 0);
  january_with_movement();
  ASSERT_TRUE(data::period_exists("01"));
  ASSERT_FALSE(data::period_exists("02"));
  EXPECT_TRUE(data::make_period("02"));
  EXPECT_TRUE(data::period_exists("02"));
  ASSERT_EQ(count("ZQDAACON.02"), count("ZQDAACON.01"));
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "SALDO_ANT").n(), 400);
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "DEBITOS").n(), 0);
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "CREDITOS").n(), 0);
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "PRESUP").n(), 0);
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "PRESUP_ANT").n(), 50);
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "DEBITO_ACC").n(), carried_debits + 500);
  EXPECT_EQ(field("ZQDAACON.02", 6, "FECHA_AL").d(), 0);
  EXPECT_EQ(field("ZQDAACON.02", 6, "ID").s(), field("ZQDAACON.01", 6, "ID").s());
  EXPECT_TRUE(deleted("ZQDAACON.02", 3));  // the numbers stay parallel
  // January as it was.
  EXPECT_DOUBLE_EQ(field("ZQDAACON.01", 6, "DEBITOS").n(), 500);
  EXPECT_DOUBLE_EQ(field("ZQDAACON.01", 6, "SALDO_ANT").n(), 100);
  EXPECT_FALSE(work_files_left());
  // Made once: asked again, it is there and stays as it is.
  EXPECT_TRUE(data::make_period("02"));
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "SALDO_ANT").n(), 400);
}

TEST_F(Periods, OnlyThePeriodAfterAnExistingOneCanBeMade) {
  for (const char* period : {"03", "14"}) {
    const common::Done made = data::make_period(period);
    EXPECT_FALSE(made);
    EXPECT_EQ(made.why, std::string("Período ") + period + " inexistente o no está en línea");
    EXPECT_FALSE(fs::exists(folder.file(std::string("PRUEBA/ZQDAACON.") + period)));
  }
}

TEST_F(Periods, AFullDiskLeavesNoPeriodAndTheNextTryMakesItWhole) {
  january_with_movement();
  engine_faults().write_fault = [](const std::string& path, uint64_t, size_t) {
    return path.find(".~") != std::string::npos ? ENOSPC : 0;
  };
  const common::Done made = data::make_period("02");
  EXPECT_FALSE(made);
  EXPECT_NE(made.why.find("No se creó el período 02.\r\n"), std::string::npos) << made.why;
  EXPECT_FALSE(data::period_exists("02"));
  EXPECT_FALSE(fs::exists(folder.file("PRUEBA/ZQDAACON.02")));
  EXPECT_FALSE(work_files_left());
  engine_faults().write_fault = nullptr;
  EXPECT_TRUE(data::make_period("02"));
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "SALDO_ANT").n(), 400);
}

// This test program making February in `folder`, killed at write `kill_at`
// (killed_period.h); the process's wait status.
int make_february_killed(const std::string& folder, int kill_at) {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string flag = "--make-period-killed", dir = folder, k = std::to_string(kill_at);
  char* argv[] = {self.data(), flag.data(), dir.data(), k.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The bytes of every file of the company folder whose name holds `part`.
std::map<std::string, std::string> files_with(const std::string& folder, const std::string& part) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(part) == std::string::npos) continue;
    std::ostringstream bytes;
    bytes << std::ifstream(e.path(), std::ios::binary).rdbuf();
    out[name] = bytes.str();
  }
  return out;
}

TEST_F(Periods, KilledAtAnyWriteANewPeriodIsNotThereAndIsMadeWholeAgain) {
  const KeepDiskSync keep_disk_sync;
  january_with_movement();
  const std::string company = folder.file("PRUEBA");
  const auto january = files_with(company, ".01");
  // Undisturbed, February as every later making must give it.
  ASSERT_EQ(make_february_killed(folder.path(), 0), 0);
  int writes = 0;
  std::ifstream(folder.file("writes")) >> writes;
  const auto february = files_with(company, ".02");
  ASSERT_TRUE(february.count("ZQDAACON.02") && february.count("ZQDAAGVE.02")) << february.size();
  ASSERT_GT(writes, static_cast<int>(february.size()));
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("muerte en la escritura " + std::to_string(k) + " de " + std::to_string(writes));
    for (const auto& [name, bytes] : files_with(company, ".02")) fs::remove(company + "/" + name);
    const int status = make_february_killed(folder.path(), k);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // Every write comes before the first table is put in place: nothing of
    // February is there, only the dead try's work files.
    EXPECT_FALSE(data::period_exists("02"));
    for (const auto& [name, bytes] : files_with(company, ".02")) EXPECT_EQ(name.rfind(".~", 0), 0u) << name;
    EXPECT_TRUE(data::make_period("02"));
    EXPECT_EQ(files_with(company, ".02"), february);  // whole, and the leftovers gone
    EXPECT_EQ(files_with(company, ".01"), january);   // only read
  }
}

TEST_F(Periods, ATableAlreadyInPlaceIsKept) {
  // An accounting table of February left by a try that stopped before the
  // marker: whole (it was renamed into place), so it is not written again.
  fs::copy_file(folder.file("PRUEBA/ZQDAACON.01"), folder.file("PRUEBA/ZQDAACON.02"));
  const double left_opening = field("ZQDAACON.02", 6, "SALDO_ANT").n();
  january_with_movement();
  EXPECT_TRUE(data::make_period("02"));
  EXPECT_TRUE(data::period_exists("02"));
  // Still January's opening, not January's closing of 400.
  EXPECT_DOUBLE_EQ(field("ZQDAACON.02", 6, "SALDO_ANT").n(), left_opening);
  EXPECT_NE(left_opening, 400);
}

TEST_F(Periods, TheChangeOfPeriodMovesPeriodWorkingDateAndTheCatalogue) {
  kit::ScriptedUser user;
  // Outside a company there is nothing to change.
  xb::declare_public("LSELEEMPRE", Value::logical(false), true);
  user.on("MSGSTOP").see("Debe seleccionar una empresa").press("Aceptar");
  data::ZQINI11();
  xb::declare_public("LSELEEMPRE", Value::logical(true), true);
  user.on("CAMBIOPER").see("Digite período").set(102, "2").press("Ok");
  user.on("ALERT").see("no existe").press("Si");
  user.on("CAMBIOPER").set(102, "0").press("Ok");
  user.on("CAMBIOPER").set(102, "7").press("Ok");
  user.on("MSGSTOP").see("Período 07 inexistente o no está en línea").press("Aceptar");
  user.on("CAMBIOPER").set(102, "1").press("Cancelar");
  data::ZQINI11();
  EXPECT_EQ(xb::get_var("G_PERIODO").s(), "02");
  EXPECT_EQ(xb::get_var("G_FECHA").s(), "01-02-2026");
  EXPECT_EQ(xb::get_var("G_ULTPER").s(), "02");
  EXPECT_EQ(xb::alltrim_text(field("../ZQCTL.ORG", 1, "ULT_PER").s()), "02");
  data::ZQINI11();
  EXPECT_EQ(xb::get_var("G_PERIODO").s(), "00");
  EXPECT_EQ(xb::get_var("G_FECHA").s(), "01-12-2025");
  EXPECT_EQ(xb::get_var("G_ULTPER").s(), "02");  // the last period reached stays
  data::ZQINI11();
  data::ZQINI11();
  EXPECT_EQ(xb::get_var("G_PERIODO").s(), "00");
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(Periods, TheWorkingDateDialogTakesOnlyADateOfTheOpenPeriod) {
  xb::eval("_VALMES := {|d| MONTH(d) == VAL(G_PERIODO) }");
  xb::declare_public("G_FECHA", Value::str("01-01-2026"), true);
  kit::ScriptedUser user;
  user.on("FECHAOPER")
      .see("Jueves")
      .set(103, "15-03-2026")
      .press("Aceptar")
      .set(103, "20-01-2026")
      .keys("{Tab}")
      .see("Martes")
      .press("Aceptar");
  user.on("MSGSTOP").see("no corresponde al período en curso").press("Aceptar");
  user.on("FECHAOPER").set(103, "21-01-2026").press("Cancelar");
  EXPECT_TRUE(data::ZQINI21());
  EXPECT_EQ(xb::get_var("G_FECHA").s(), "20-01-2026");
  EXPECT_FALSE(xb::get_var("_EXIT").l());
  EXPECT_FALSE(data::ZQINI21());
  EXPECT_EQ(xb::get_var("G_FECHA").s(), "20-01-2026");
  EXPECT_TRUE(xb::get_var("_EXIT").l());
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(Periods, CompanyEntryPutsTheWorkingDateInTheOpenPeriod) {
  xb::eval("_VALMES := {|d| YEAR(d) == 2026 .AND. MONTH(d) == VAL(G_PERIODO) }");
  const struct {
    const char* before;
    const char* after;
  } cases[] = {{"16-12-2026", "01-01-2026"}, {"20-01-2026", "20-01-2026"}, {"", "01-01-2026"}};
  for (const auto& c : cases) {
    xb::declare_public("G_FECHA", Value::str(c.before), true);
    data::working_date_into_period();
    EXPECT_EQ(xb::get_var("G_FECHA").s(), c.after) << c.before;
  }
}

TEST_F(Periods, ThePickerLeftInsideACompanyKeepsIt) {
  xb::declare_public("G_CAMINO", Value::str(""), true);
  xb::declare_public("LSELEEMPRE", Value::logical(false), true);
  kit::ScriptedUser user;
  user.on("SelecEmpr").press("Aceptar");
  user.on("SelecEmpr").keys("{Esc}");
  xb::call_function("ZQINI31");
  xb::call_function("ZQINI31");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("G_CAMINO").s(), "PRUEBA\\");
  EXPECT_EQ(xb::get_var("G_PERIODO").s(), "01");
  EXPECT_TRUE(xb::get_var("ESCAPO").l());
  EXPECT_TRUE(xb::get_var("LSELEEMPRE").l());
  EXPECT_EQ(data::terminal_state("PRUEBA\\", "00000001.001"), "S");
}

}  // namespace
