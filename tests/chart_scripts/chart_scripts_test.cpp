// The scripts the chart's actions run: "ZQ2elcon" deletes only an account
// nothing depends on, "ZQ0mocon" lets a code change only while nothing
// was posted to it or below it, neither touches an account with lines
// still pending, "zqCon33" writes the budget the user types;
// and the accounting options whose whole work is a library script.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "accounting/chart_of_accounts.h"
#include "accounting/warehouses.h"
#include "chart/chart_folder.h"
#include "dbf/table.h"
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
    EXPECT_TRUE(b.lock_record());
    b.put(b.field_index("DEBITOS"), Value::num(150, 18, 2));
    b.commit();
    dbf::workareas().close(b.number());
  }
  // A pending journal of these {voucher type, number, code} lines.
  void pending_lines(const std::vector<std::array<const char*, 3>>& lines) {
    const std::string path = folder.file("PRUEBA/ZQPDTCON.DBF");
    dbf::Table::create(path, {{"CODIGO", 'C', 20, 0, 0}, {"TIPO_COMP", 'C', 2, 0, 0}, {"COMPROBA", 'C', 8, 0, 0}});
    dbf::WorkArea& p = dbf::workareas().open(path, "PEND", {true});
    for (const auto& l : lines) {
      ASSERT_TRUE(p.append_blank());
      p.put(p.field_index("TIPO_COMP"), Value::str(l[0]));
      p.put(p.field_index("COMPROBA"), Value::str(l[1]));
      p.put(p.field_index("CODIGO"), Value::str(l[2]));
      p.commit();
    }
    dbf::workareas().close(p.number());
  }
  // Renames the card `code` to `new_code`, which the user is told cannot be.
  void refused_rename(const std::string& code, const std::string& new_code, const std::vector<std::string>& told) {
    on_card(code);
    kit::ScriptedUser user;
    user.on("FICHACON").set(11, new_code).press("&Aceptar").press("&Cancelar");
    kit::Expectation& box = user.on("MSGSTOP");
    for (const auto& t : told) box.see(t);
    box.see("Su código no puede cambiarse.").press("&Aceptar");
    xb::declare_public("G_APL", Value::str("CON"), true);
    accounting::ZQMODCON();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    EXPECT_TRUE(card(code).found);
  }
  void refused_delete(const std::string& code, const std::vector<std::string>& told) {
    on_card(code);
    kit::ScriptedUser user;
    user.on("ALERT").see("Desea eliminar registro ?").press("Si");
    kit::Expectation& box = user.on("MSGSTOP");
    for (const auto& t : told) box.see(t);
    box.see("No puede eliminarse.").press("&Aceptar");
    accounting::ZQELICON();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    EXPECT_TRUE(card(code).found);
  }
};

// Lines of an account waiting in the pending journal would never post under
// another code, or with no card: the account keeps both, and the user is
// told which vouchers hold them. A pending journal that cannot be read
// (a posting run holds it) refuses too, saying so.
TEST_F(ChartScripts, AnAccountWithPendingLinesIsNeitherRenamedNorDeleted) {
  pending_lines({{"NT", "00000007", "1.1.05.10"},
                 {"NT", "00000008", "1.1.05.05"},
                 {"AJ", "00000002", "1.1.05.10"},
                 {"NT", "00000007", "1.1.05.10"}});
  const std::vector<std::string> told = {
      "La cuenta 1.1.05.10 tiene líneas pendientes de contabilizar en ZQPDTCON.DBF, en los asientos NT00000007, "
      "AJ00000002."};
  refused_rename("1.1.05.10", "1.1.05.11", told);
  refused_delete("1.1.05.10", told);
  {
    auto posting = dbf::Table::open(folder.file("PRUEBA/ZQPDTCON.DBF"), false, false);
    const std::vector<std::string> unread = {
        "No se pudo revisar si la cuenta 1.1.05.10 tiene líneas pendientes de contabilizar: no se pudo leer "
        "ZQPDTCON.DBF: otra terminal lo tiene abierto en uso exclusivo (contabilizando)."};
    refused_rename("1.1.05.10", "1.1.05.11", unread);
    refused_delete("1.1.05.10", unread);
  }
  // Without its pending lines the account goes.
  std::filesystem::remove(folder.file("PRUEBA/ZQPDTCON.DBF"));
  pending_lines({{"NT", "00000008", "1.1.05.05"}});
  on_card("1.1.05.10");
  kit::ScriptedUser user;
  user.on("ALERT").see("Desea eliminar registro ?").press("Si");
  accounting::ZQELICON();
  EXPECT_TRUE(user.done()) << user.report();
  dbf::workareas().close_all();
  EXPECT_FALSE(card("1.1.05.10").found);
}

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
