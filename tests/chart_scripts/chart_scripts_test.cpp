// The scripts the chart's actions run: "ZQ2elcon" deletes only an account
// nothing depends on, "ZQ0mocon" lets a code change only while nothing
// was posted to it or below it, "zqCon33" writes the budget the user types;
// and the accounting options whose whole work is a library script.
#include <gtest/gtest.h>

#include "accounting/chart_of_accounts.h"
#include "accounting/warehouses.h"
#include "chart/chart_folder.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class ChartScripts : public charttest::ChartTest {
 protected:
  dbf::WorkArea& on_card(const std::string& code) {
    open_chart();
    dbf::WorkArea& m = *dbf::workareas().current();
    std::string key = " " + code;
    key.resize(21, ' ');
    EXPECT_TRUE(m.seek(Value::str(key), false)) << code;
    return m;
  }
  void give_balance(uint32_t record) {
    dbf::WorkArea& b = dbf::workareas().open(folder.file("PRUEBA/ZQDAACON.01"), "SALDO", {true});
    b.go_to(record);
    b.lock_record();
    b.put(b.field_index("DEBITOS"), Value::num(150, 18, 2));
    b.commit();
    dbf::workareas().close(b.number());
  }
};

TEST_F(ChartScripts, AnAccountIsDeletedOnlyWhenNothingDependsOnIt) {
  give_balance(card("1.1.05.05").balance);
  struct Case {
    const char* code;
    bool deleted;
  } cases[] = {{"1.1.05.", false}, {"1.1.05.05", false}, {"1.1.05.10", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    on_card(c.code);
    kit::ScriptedUser user;
    user.on("ALERT").see("Desea eliminar registro ?").press("Si");
    if (!c.deleted) user.on("MSGSTOP").see("no puede eliminarse").press("&Aceptar");
    accounting::ZQELICON();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    EXPECT_EQ(card(c.code).found, !c.deleted);
  }
  EXPECT_EQ(records_of("PRUEBA/ZQDAACON.01"), records_of("PRUEBA/ZQDAACON.00")) << "balance records stay";
}

TEST_F(ChartScripts, AGroupWithSubAccountsKeepsItsCode) {
  struct Case {
    const char* code;
    const char* new_code;
    bool renamed;
  } cases[] = {{"1.1.20.", "1.1.25.", false}, {"1.1.05.10", "1.1.05.11", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    on_card(c.code);
    kit::ScriptedUser user;
    kit::Expectation& card_steps = user.on("FICHACON").set(11, c.new_code).press("&Aceptar");
    if (!c.renamed) {
      card_steps.press("&Cancelar");
      user.on("MSGSTOP").see("su código no puede cambiarse").press("&Aceptar");
    }
    xb::declare_public("G_APL", Value::str("CON"), true);
    accounting::ZQMODCON();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    EXPECT_EQ(card(c.code).found, !c.renamed);
    EXPECT_EQ(card(c.new_code).found, c.renamed);
  }
}

TEST_F(ChartScripts, TheBudgetTypedLandsInTheBalanceRecord) {
  on_card("1.1.05.05");
  kit::ScriptedUser user;
  user.on("LEER_DATOS").see("Presupuesto 1.1.05.05").keys("2500{Enter}").press("Continuar");
  xb::call_function("ZQMODPRE");
  EXPECT_TRUE(user.done()) << user.report();
  dbf::workareas().close_all();
  dbf::WorkArea& read = dbf::workareas().open(folder.file("PRUEBA/ZQDAACON.01"), "LEER", {true});
  read.go_to(card("1.1.05.05").balance);
  EXPECT_EQ(read.get(read.field_index("PRESUP")).n(), 2500);
}

TEST_F(ChartScripts, AWarehouseAccountNotInTheChartIsChosenFromTheAccountLookup) {
  xb::declare_public("SALIDA", Value::str("\r"), true);  // the program's "chosen" key
  ASSERT_TRUE(xb::call_function("ZQABRE").l());
  dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQBOD.DBF"), "BOD", {true});
  w.order_list_add(folder.file("PRUEBA/ZQBODX1.CDX"));
  w.set_order(1);
  dbf::workareas().select(w.number());
  kit::ScriptedUser user;
  user.on("FICHABOD").set(11, "04").set(13, "BODEGA NORTE").set(15, "1.4.35.99").keys("{Enter}").press("&Aceptar");
  // The list opens on the first code after the one typed.
  user.on("EDITORVS").see("1.5.").set(101, "MUEBLES Y ENSERES").press("&Seleccionar");
  accounting::ZQINCBOD();
  EXPECT_TRUE(user.done()) << user.report();
  ASSERT_TRUE(w.seek(Value::str("04"), false));
  EXPECT_EQ(xb::rtrim_text(w.get(w.field_index("GRUPO")).s()), "1.5.24.05");
}

TEST_F(ChartScripts, EachScriptOptionRunsItsLibraryScriptAfresh) {
  const struct {
    const char* option;
    const char* script;
    const char* cache;  // where the runner keeps a script's lines
  } cases[] = {{"ZQCON32", "ZQcon32", "VZQC"},
               {"ZQCON67", "ZQcon67", "VZQC"},
               {"ZQCON69", "ZQcon69", "VZQC"},
               {"ZQCON6B", "ZQajust", "VZQA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // Lines left cached by an earlier run (of another script of the same
    // cache name) are not what runs.
    xb::declare_public(c.cache, Value::array({Value::str("MSGSTOP(\"guardado\")")}), true);
    kit::ScriptedUser user;
    user.on("MSGINFO").see(std::string("El proceso ") + c.script + " no tiene tareas definidas").press("&Aceptar");
    xb::call_function(c.option);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

}  // namespace
