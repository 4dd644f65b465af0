// The chart of accounts: adding an account writes its card, its name and
// one balance record at the same record number in every balance file of
// the year, or nothing at all; modifying and deleting go through the card
// and the installation's scripts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "accounting/chart_of_accounts.h"
#include "chart/chart_folder.h"
#include "common/test_png.h"
#include "dbf/os_file.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "told_failures.h"
#include "xbase/std_strings.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "engine_faults.h"

namespace {

using xb::Value;

class Chart : public charttest::ChartTest {
 protected:
  // Another terminal (this test program run again) that holds `file`'s
  // file lock until release_terminal().
  void start_terminal_holding(const std::string& file) {
    other_ = ::fork();
    ASSERT_GE(other_, 0);
    if (other_ == 0) {
      ::execl("/proc/self/exe", "test_chart", "--hold-lock", folder.file(file).c_str(), folder.path().c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    while (!std::filesystem::exists(folder.file("ready"))) {
      int status = 0;
      ASSERT_EQ(::waitpid(other_, &status, WNOHANG), 0) << "the other terminal ended before locking";
      ::usleep(1000);
    }
  }
  void release_terminal() {
    std::FILE* go = std::fopen(folder.file("go").c_str(), "w");
    if (go) std::fclose(go);
    int status = 0;
    ::waitpid(other_, &status, 0);
  }
  pid_t other_ = -1;

  // The user fills a new account's card and accepts it.
  static void fill_card(kit::ScriptedUser& user, const std::string& code, const std::string& name,
                        const std::string& kind = "Normal") {
    user.on("FICHACON").set(11, code).set(13, name).set(17, kind).press("&Aceptar");
  }
  const uint32_t kChartCards = 75;  // accounting cards of PRUEBA's chart
};

TEST_F(Chart, AnAccountGetsItsNameAndOneBalanceRecordPerPeriodAtOneNumber) {
  struct Case {
    const char* code;
    const char* period;
    const char* last_open;
    std::vector<const char*> more_files;  // balance files made before the add
    std::vector<const char*> appended;    // files that end with the new record
    std::vector<const char*> untouched;
  } cases[] = {
      {"1.1.05.15", "01", "01", {}, {"00", "01"}, {}},
      // Period 03 never had a file: the others all get the record.
      {"1.1.05.20", "05", "05", {"02", "04", "05"}, {"00", "01", "02", "04", "05"}, {}},
      {"1.1.05.25", "00", "00", {}, {"00"}, {"01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    for (const char* p : c.more_files) add_period_file(p);
    const uint32_t before = records_of("PRUEBA/ZQDAACON.00");
    set_period(c.period, c.last_open);
    open_chart();
    kit::ScriptedUser user;
    fill_card(user, c.code, "CAJA AUXILIAR", "Retención");
    accounting::ZQINCCON();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();

    const Card added = card(c.code);
    ASSERT_TRUE(added.found);
    EXPECT_TRUE(added.detail);
    EXPECT_EQ(added.kind, "R");
    EXPECT_EQ(name_at(added.name), "CAJA AUXILIAR");
    EXPECT_EQ(added.balance, before + 1);
    for (const char* p : c.appended) {
      const std::string file = std::string("PRUEBA/ZQDAACON.") + p;
      EXPECT_EQ(records_of(file), before + 1) << file;
      EXPECT_EQ(id_at(file, added.balance), c.code) << file;
    }
    for (const char* p : c.untouched) EXPECT_EQ(records_of(std::string("PRUEBA/ZQDAACON.") + p), before) << p;
  }
}

TEST_F(Chart, TheCardIsRenderedWithEveryFieldInView) {
  open_chart();
  kit::ScriptedUser user;
  user.on("FICHACON")
      .see("Cuenta de Contabilidad")
      .set(11, "5.1.35.40")
      .set(13, "ENERGIA ELECTRICA")
      .set(17, "Pagos a Terceros")
      .set(21, "4.5")
      .check_layout()
      .png(commontest::png_path("fichacon.png"))
      .press("&Cancelar");
  accounting::ZQINCCON();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(xb::get_var("LCANCCON").l());
  dbf::workareas().close_all();
  EXPECT_FALSE(card("5.1.35.40").found);
  EXPECT_EQ(records_of("PRUEBA/ZQNOM.DBF"), kChartCards + 1);  // and the bank's name
}

TEST_F(Chart, NothingIsWrittenWhenAnyBalanceFileCannotTakeTheRecord) {
  // A closed period refuses what the user asked (a plain message); files
  // out of step are a fault, told through the error handler and logged.
  struct Case {
    const char* name;
    bool closed_period;  // otherwise period 00's file has one record more
    const char* told;
    bool by_handler;
  } cases[] = {
      {"closed period", true, "No puede incluir en períodos ya cerrados.", false},
      {"files no longer parallel", false, "no tienen el mismo número de registros", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.closed_period) {
      set_period("01", "02");
    } else {
      dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDAACON.00"), "EXTRA", {true});
      EXPECT_TRUE(w.append_blank());
      w.commit();
      dbf::workareas().close(w.number());
    }
    const uint32_t cards = records_of("PRUEBA/ZQMAE.DBF"), names = records_of("PRUEBA/ZQNOM.DBF");
    const uint32_t b00 = records_of("PRUEBA/ZQDAACON.00"), b01 = records_of("PRUEBA/ZQDAACON.01");
    open_chart();
    ToldFailures failures;
    kit::ScriptedUser user;
    fill_card(user, "1.1.05.15", "CAJA AUXILIAR");
    if (!c.by_handler) user.on("MSGSTOP").see(c.told).press("&Aceptar");
    accounting::ZQINCCON();
    EXPECT_TRUE(user.done()) << user.report();
    if (c.by_handler) EXPECT_NE(failures.all().find(c.told), std::string::npos) << failures.all();
    else EXPECT_EQ(failures.all(), "");
    dbf::workareas().close_all();
    EXPECT_EQ(records_of("PRUEBA/ZQMAE.DBF"), cards);
    EXPECT_EQ(records_of("PRUEBA/ZQNOM.DBF"), names);
    EXPECT_EQ(records_of("PRUEBA/ZQDAACON.00"), b00);
    EXPECT_EQ(records_of("PRUEBA/ZQDAACON.01"), b01);
    set_period("01", "01");
  }
}

TEST_F(Chart, AnAppendThatFailsMidwayIsTakenBackSoTheBalanceFilesStayParallel) {
  struct Case {
    const char* code;
    const char* period;
    std::vector<const char*> more_files;
    const char* failing;  // the balance file whose writes fail, as on a full disk
    std::vector<const char*> files;
  } cases[] = {
      // The current period's file (the chart's own, indexed) fails after 00 took the record.
      {"1.1.05.15", "01", {}, "01", {"00", "01"}},
      // An earlier period fails after 00 and 01 took it; 03 is never reached.
      {"1.1.05.20", "03", {"02", "03"}, "02", {"00", "01", "02", "03"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    for (const char* p : c.more_files) add_period_file(p);
    set_period(c.period, c.period);
    const uint32_t before = records_of("PRUEBA/ZQDAACON.00");
    const uint32_t cards = records_of("PRUEBA/ZQMAE.DBF"), names = records_of("PRUEBA/ZQNOM.DBF");
    const std::string failing = xb::upper_text(std::string("ZQDAACON.") + c.failing);
    engine_faults().write_fault = [failing](const std::string& path, uint64_t, size_t) {
      const std::string p = xb::upper_text(path);
      return p.size() >= failing.size() && p.compare(p.size() - failing.size(), failing.size(), failing) == 0 ? ENOSPC
                                                                                                             : 0;
    };
    open_chart();
    {
      ToldFailures failures;
      kit::ScriptedUser user;
      fill_card(user, c.code, "CAJA AUXILIAR");
      accounting::ZQINCCON();
      engine_faults().write_fault = nullptr;
      EXPECT_TRUE(user.done()) << user.report();
      ASSERT_EQ(failures.texts.size(), 1u) << failures.all();
      EXPECT_NE(failures.texts[0].find(std::string("ZQDAACON.") + c.failing), std::string::npos) << failures.all();
      EXPECT_NE(failures.texts[0].find("Se retiraron los registros de saldos ya agregados"), std::string::npos)
          << failures.all();
    }
    dbf::workareas().close_all();
    EXPECT_FALSE(card(c.code).found);
    EXPECT_EQ(records_of("PRUEBA/ZQMAE.DBF"), cards);
    EXPECT_EQ(records_of("PRUEBA/ZQNOM.DBF"), names) << "the name goes in only after the balances";
    for (const char* p : c.files) {
      const std::string file = std::string("PRUEBA/ZQDAACON.") + p;
      EXPECT_EQ(records_of(file), before) << file;
      EXPECT_EQ(dbf::check_table(folder.file(file), {folder.file(std::string("PRUEBA/ZQDAACOX.") + p)}),
                std::vector<std::string>{})
          << file;
    }
    // With the disk back the same account goes in, at one number everywhere.
    open_chart();
    kit::ScriptedUser again;
    fill_card(again, c.code, "CAJA AUXILIAR");
    accounting::ZQINCCON();
    EXPECT_TRUE(again.done()) << again.report();
    dbf::workareas().close_all();
    const Card added = card(c.code);
    ASSERT_TRUE(added.found);
    EXPECT_EQ(added.balance, before + 1);
    for (const char* p : c.files) EXPECT_EQ(id_at(std::string("PRUEBA/ZQDAACON.") + p, before + 1), c.code) << p;
    for (const char* p : c.files) EXPECT_EQ(records_of(std::string("PRUEBA/ZQDAACON.") + p), before + 1) << p;
  }
}

TEST_F(Chart, ABalanceFileHeldByAnotherTerminalStopsTheAddBeforeAnyWrite) {
  // Another terminal holds period 00's file lock, as it does while adding
  // an account; the user gives up waiting.
  start_terminal_holding("PRUEBA/ZQDAACON.00");
  open_chart();
  ToldFailures failures;
  kit::ScriptedUser user;
  fill_card(user, "1.1.05.15", "CAJA AUXILIAR");
  user.on("ALERT").see("ZQDAACON.00").press("Cancelar");
  accounting::ZQINCCON();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_NE(failures.all().find("No se incluyó la cuenta."), std::string::npos) << failures.all();
  release_terminal();
  dbf::workareas().close_all();
  EXPECT_FALSE(card("1.1.05.15").found);
  EXPECT_EQ(records_of("PRUEBA/ZQDAACON.00"), kChartCards);
  EXPECT_EQ(records_of("PRUEBA/ZQDAACON.01"), kChartCards);
}

TEST_F(Chart, ModifyingRewritesTheCardAndItsName) {
  open_chart();
  dbf::WorkArea& m = *dbf::workareas().current();
  ASSERT_TRUE(m.seek(Value::str(" 1.1.05.10           "), false));
  kit::ScriptedUser user;
  user.on("FICHACON").see("CAJAS MENORES").set(13, "CAJA MENOR OFICINA").set(17, "Centro de Costo").press("&Aceptar");
  accounting::ZQMODCON();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(scripts.empty()) << "the code did not change: no renaming script";
  dbf::workareas().close_all();
  const Card c = card("1.1.05.10");
  EXPECT_EQ(c.kind, "C");
  EXPECT_EQ(name_at(c.name), "CAJA MENOR OFICINA");
}

TEST_F(Chart, ANewCodeOnModifyIsCheckedAndThenLeftToTheRenamingScript) {
  struct Case {
    const char* code;
    bool script_refuses;
    const char* told;          // "" none
    bool script_runs;
    const char* code_after;    // the card's code afterwards
  } cases[] = {
      {"1.1.05.05", false, "Registro ya existe", false, "1.1.05.10"},
      {"1.1.07.10", false, "Nivel anterior del código no existe", false, "1.1.05.10"},
      {"1.1.05.11", true, "", true, "1.1.05.10"},
      {"1.1.05.11", false, "", true, "1.1.05.11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    open_chart();
    dbf::WorkArea& m = *dbf::workareas().current();
    ASSERT_TRUE(m.seek(Value::str(" 1.1.05.10           "), false));
    charttest::script_hook = [&](const std::string& name) {
      scripts.push_back(name);
      EXPECT_EQ(xb::get_var("MCODANT").s().substr(0, 9), "1.1.05.10");
      xb::set_var("SALIR", Value::logical(c.script_refuses));
    };
    const bool refused = *c.told || c.script_refuses;
    kit::ScriptedUser user;
    kit::Expectation& on_card = user.on("FICHACON").set(11, c.code).press("&Aceptar");
    if (refused) on_card.press("&Cancelar");  // still open on the code
    if (*c.told) user.on("MSGSTOP").see(c.told).press("&Aceptar");
    accounting::ZQMODCON();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(scripts, c.script_runs ? std::vector<std::string>{"ZQ0mocon"} : std::vector<std::string>{});
    dbf::workareas().close_all();
    EXPECT_TRUE(card(c.code_after).found);
    scripts.clear();
  }
}

TEST_F(Chart, ARenamedAccountsBalanceRecordsTakeItsNewCodeInEveryPeriod) {
  struct Case {
    const char* name;
    std::vector<const char*> more_files;  // periods after the current one included
    const char* new_code;
    const char* new_name;  // "" unchanged
    bool script_refuses;
    const char* id_after;
  } cases[] = {
      {"renamed", {"02"}, "1.1.05.11", "", false, "1.1.05.11"},
      {"only the name changed", {}, "1.1.05.10", "CAJA CHICA", false, "1.1.05.10"},
      {"the renaming script refuses", {}, "1.1.05.12", "", true, "1.1.05.10"},
  };
  const uint32_t record = card("1.1.05.10").balance;
  ASSERT_GT(record, 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* p : c.more_files) add_period_file(p);
    open_chart();
    dbf::WorkArea& m = *dbf::workareas().current();
    ASSERT_TRUE(m.seek(Value::str(" 1.1.05.10           "), false));
    charttest::script_hook = [&](const std::string&) { xb::set_var("SALIR", Value::logical(c.script_refuses)); };
    {
      kit::ScriptedUser user;
      kit::Expectation& on_card = user.on("FICHACON").set(11, c.new_code);
      if (*c.new_name) on_card.set(13, c.new_name);
      on_card.press("&Aceptar");
      if (c.script_refuses) on_card.press("&Cancelar");
      accounting::ZQMODCON();
      EXPECT_TRUE(user.done()) << user.report();
    }
    dbf::workareas().close_all();
    EXPECT_TRUE(card(c.id_after).found);
    for (const char* p : {"00", "01", "02"}) {
      const std::string file = std::string("PRUEBA/ZQDAACON.") + p;
      if (!std::filesystem::exists(folder.file(file))) continue;
      EXPECT_EQ(id_at(file, record), c.id_after) << file;
      EXPECT_EQ(id_at(file, record + 1), "1.1.10.") << file << ": the next record is untouched";
    }
    // Back to the shipped code for the next case.
    if (std::string(c.id_after) != "1.1.05.10") {
      open_chart();
      dbf::WorkArea& again = *dbf::workareas().current();
      ASSERT_TRUE(again.seek(Value::str(" 1.1.05.11           "), false));
      charttest::script_hook = nullptr;
      kit::ScriptedUser back;
      back.on("FICHACON").set(11, "1.1.05.10").press("&Aceptar");
      accounting::ZQMODCON();
      EXPECT_TRUE(back.done()) << back.report();
        dbf::workareas().close_all();
      EXPECT_EQ(id_at("PRUEBA/ZQDAACON.02", record), "1.1.05.10");
    }
  }
}

TEST_F(Chart, ABalanceRecordLockedByAnotherTerminalLeavesTheAccountUnrenamed) {
  const uint32_t record = card("1.1.05.10").balance;
  // Another terminal holds period 00's file lock; the user gives up waiting.
  start_terminal_holding("PRUEBA/ZQDAACON.00");
  open_chart();
  dbf::WorkArea& m = *dbf::workareas().current();
  ASSERT_TRUE(m.seek(Value::str(" 1.1.05.10           "), false));
  ToldFailures failures;
  kit::ScriptedUser user;
  user.on("FICHACON").set(11, "1.1.05.11").press("&Aceptar");
  user.on("ALERT").see("ZQDAACON.00").press("Cancelar");
  accounting::ZQMODCON();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_NE(failures.all().find("No se cambió la cuenta."), std::string::npos) << failures.all();
  release_terminal();
  dbf::workareas().close_all();
  EXPECT_TRUE(card("1.1.05.10").found);
  EXPECT_FALSE(card("1.1.05.11").found);
  EXPECT_EQ(id_at("PRUEBA/ZQDAACON.00", record), "1.1.05.10");
  EXPECT_EQ(id_at("PRUEBA/ZQDAACON.01", record), "1.1.05.10");
}

TEST_F(Chart, DeletingAsksAndThenRunsTheDeletionScript) {
  for (const char* answer : {"No", "Si"}) {
    SCOPED_TRACE(answer);
    open_chart();
    kit::ScriptedUser user;
    user.on("ALERT").see("Desea eliminar registro ?").press(answer);
    accounting::ZQELICON();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(scripts, std::string(answer) == "Si" ? std::vector<std::string>{"ZQ2elcon"} : std::vector<std::string>{});
    scripts.clear();
  }
}

TEST_F(Chart, TheOptionShowsTheAccountingCardsAndCalledModeCompletesTheNewCard) {
  kit::ScriptedUser user;
  user.on("FoldFicha")
      .see("Plan de Cuentas")
      .see("CAJA GENERAL")
      .see("Nombre de la Cuenta")
      .press("&Nuevo")
      .see("CAJA AUXILIAR")
      .png(commontest::png_path("plan_de_cuentas.png"))
      .press("&Salir");
  fill_card(user, "1.1.05.15", "CAJA AUXILIAR");
  user.on("FICHACON").see("CAJA AUXILIAR").press("&Aceptar");  // opened again to modify at once
  xb::call_function("ZQCON6A");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(messages().empty()) << messages()[0];
  EXPECT_EQ(dbf::workareas().find_alias("MAESTRO"), 0) << "every table is closed at the end";
  const Card added = card("1.1.05.15");
  ASSERT_TRUE(added.found);
  EXPECT_EQ(name_at(added.name), "CAJA AUXILIAR");
  EXPECT_EQ(added.balance, kChartCards + 1);
  EXPECT_EQ(id_at("PRUEBA/ZQDAACON.00", added.balance), "1.1.05.15");
  EXPECT_EQ(id_at("PRUEBA/ZQDAACON.01", added.balance), "1.1.05.15");
}

TEST_F(Chart, WithoutThisPeriodsBalanceFileTheChartDoesNotOpen) {
  std::filesystem::remove(folder.file("PRUEBA/ZQDAACON.01"));
  xb::call_function("ZQCON31");  // no browse opens: an unexpected window would fail the test
  EXPECT_TRUE(messages().empty());
}


// A code the renaming script refused stays refused when the user goes on
// to another field: Aceptar checks it again instead of writing it.
TEST_F(Chart, ACodeRefusedOnModifyIsNotTakenAfterTheUserMovesOn) {
  open_chart();
  dbf::WorkArea& m = *dbf::workareas().current();
  ASSERT_TRUE(m.seek(Value::str(" 1.1.05.10           "), false));
  int runs = 0;
  charttest::script_hook = [&](const std::string&) {
    ++runs;
    xb::set_var("SALIR", Value::logical(true));
  };
  {
    kit::ScriptedUser user;
    user.on("FICHACON").set(11, "1.1.05.12").set(13, "OTRO NOMBRE").press("&Aceptar").press("&Cancelar");
    accounting::ZQMODCON();
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(runs, 2) << "once on leaving the code, once more on Aceptar";
  dbf::workareas().close_all();
  EXPECT_TRUE(card("1.1.05.10").found);
  EXPECT_FALSE(card("1.1.05.12").found);
}

}  // namespace
