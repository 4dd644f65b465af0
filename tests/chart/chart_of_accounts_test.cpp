// The chart of accounts: adding an account writes its card, its name and
// one balance record at the same record number in every balance file of
// the year, or nothing at all; modifying and deleting go through the card
// and the installation's scripts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "accounting/chart_of_accounts.h"
#include "chart/chart_folder.h"
#include "common/test_png.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class Chart : public charttest::ChartTest {
 protected:
  // The user fills a new account's card and accepts it.
  static void fill_card(kit::ScriptedUser& user, const std::string& code, const std::string& name,
                        const std::string& kind = "Normal") {
    user.on("FICHACON").set(11, code).set(13, name).set(17, kind).press("&Aceptar");
  }
  const uint32_t kChartCards = 65;  // accounting cards of PRUEBA's chart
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
  EXPECT_EQ(records_of("PRUEBA/ZQNOM.DBF"), kChartCards + 1);  // the bank's name is the last
}

TEST_F(Chart, NothingIsWrittenWhenAnyBalanceFileCannotTakeTheRecord) {
  struct Case {
    const char* name;
    bool closed_period;  // otherwise period 00's file has one record more
    const char* told;
  } cases[] = {
      {"closed period", true, "No puede incluir en períodos ya cerrados."},
      {"files no longer parallel", false, "no tienen el mismo número de registros"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.closed_period) {
      set_period("01", "02");
    } else {
      dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDAACON.00"), "EXTRA", {true});
      w.append_blank();
      w.commit();
      dbf::workareas().close(w.number());
    }
    const uint32_t cards = records_of("PRUEBA/ZQMAE.DBF"), names = records_of("PRUEBA/ZQNOM.DBF");
    const uint32_t b00 = records_of("PRUEBA/ZQDAACON.00"), b01 = records_of("PRUEBA/ZQDAACON.01");
    open_chart();
    kit::ScriptedUser user;
    fill_card(user, "1.1.05.15", "CAJA AUXILIAR");
    user.on("MSGSTOP").see(c.told).press("&Aceptar");
    accounting::ZQINCCON();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    EXPECT_EQ(records_of("PRUEBA/ZQMAE.DBF"), cards);
    EXPECT_EQ(records_of("PRUEBA/ZQNOM.DBF"), names);
    EXPECT_EQ(records_of("PRUEBA/ZQDAACON.00"), b00);
    EXPECT_EQ(records_of("PRUEBA/ZQDAACON.01"), b01);
    set_period("01", "01");
  }
}

TEST_F(Chart, ABalanceFileHeldByAnotherTerminalStopsTheAddBeforeAnyWrite) {
  // Another terminal holds period 00's file lock, as it does while adding
  // an account; the user gives up waiting.
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ::execl("/proc/self/exe", "test_chart", "--hold-lock", folder.file("PRUEBA/ZQDAACON.00").c_str(),
            folder.path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  while (!std::filesystem::exists(folder.file("ready"))) {
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, WNOHANG), 0) << "the other terminal ended before locking";
    ::usleep(1000);
  }
  open_chart();
  kit::ScriptedUser user;
  fill_card(user, "1.1.05.15", "CAJA AUXILIAR");
  user.on("ALERT").see("ZQDAACON.00").press("Cancelar");
  user.on("MSGSTOP").see("No se incluyó la cuenta.").press("&Aceptar");
  accounting::ZQINCCON();
  EXPECT_TRUE(user.done()) << user.report();
  std::FILE* go = std::fopen(folder.file("go").c_str(), "w");
  if (go) std::fclose(go);
  int status = 0;
  ::waitpid(other, &status, 0);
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

}  // namespace
