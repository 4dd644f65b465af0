// The small master options of the accounting menu: warehouses and
// budgets, through the record-card browse.
#include <gtest/gtest.h>

#include "accounting/budgets.h"
#include "accounting/warehouses.h"
#include "chart/chart_folder.h"
#include "common/test_png.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Fixture helpers for the warehouse card: they open ZQBOD.DBF the way the menu option expects it
// and read it back afterwards.
class Masters : public charttest::ChartTest {
 protected:
  // Opens the common tables through ZQABRE, then ZQBOD.DBF on its ZQBODX1 index at order 1 and at
  // the top, and selects it as the current area so that ZQINCBOD adds to it. A failed ASSERT
  // leaves only this helper, not the test.
  void open_warehouses() {
    ASSERT_TRUE(common_open());
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQBOD.DBF"), "BOD", {true});
    w.order_list_add(folder.file("PRUEBA/ZQBODX1.CDX"));
    w.set_order(1);
    w.go_top();
    dbf::workareas().select(w.number());
  }
  // Runs the ZQABRE script function and returns its logical result.
  bool common_open() { return xb::call_function("ZQABRE").l(); }
  // Lists the records that are not deleted as "code|name|account|kind". Only the name and account
  // are trimmed, so the code and kind keep their stored width, as in "03" and "MP".
  std::vector<std::string> warehouse_rows() {
    std::vector<std::string> rows;
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQBOD.DBF"), "LEERBOD", {true});
    for (w.go_top(); !w.eof(); w.skip(1))
      if (!w.deleted())
        rows.push_back(w.get(0).s() + "|" + xb::rtrim_text(w.get(1).s()) + "|" + xb::rtrim_text(w.get(2).s()) + "|" +
                       w.get(3).s());
    dbf::workareas().close(w.number());
    return rows;
  }
};

// The sample has two warehouses, so the new one is the third row. Its name is stored in upper case
// and only the "MP" code of the chosen kind is kept.
TEST_F(Masters, ANewWarehouseIsCheckedAndStored) {
  open_warehouses();
  kit::ScriptedUser user;
  user.on("FICHABOD")
      .see("Ficha de Bodega")
      .set(11, "03")
      .set(13, "bodega sur")
      .set(15, "1.4.35.05")
      .set(17, "MP Materia Prima")
      .check_layout()
      .png(commontest::png_path("fichabod.png"))
      .press("&Aceptar");
  accounting::ZQINCBOD();
  EXPECT_TRUE(user.done()) << user.report();
  // Closes every area, so the rows are read through a fresh open of the table.
  dbf::workareas().close_all();
  const auto rows = warehouse_rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "03|BODEGA SUR|1.4.35.05|MP");
}

TEST_F(Masters, AWarehouseCardRefusesATakenCodeAndABadAccount) {
  struct Case {
    const char* code;
    const char* account;
    const char* told;
  } cases[] = {
      {"01", "1.4.35.05", "Bodega ya existe"},
      {"04", "", "Debe ingresar Código Contable"},
      {"04", ".1.4.35", "Código inválido"},
      {"04", "1..4", "Código inválido"},
      {"04", "1.4.35.", "Código inválido"},
      {"04", "1.4.35.99", "Error en la Codificación Contable."},
  };
  // Each case reopens the tables, because the previous case ended with close_all.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.account);
    open_warehouses();
    kit::ScriptedUser user;
    // The field refuses when it is left; the card stays open on it.
    kit::Expectation& card = user.on("FICHABOD").set(11, c.code);
    // A taken code is refused as soon as its field is left, so the account field is never reached
    // in that case.
    if (std::string(c.told) != "Bodega ya existe") card.set(15, c.account);
    card.keys("{Enter}").press("&Cancelar");
    // An account the chart lacks opens the account lookup first; nothing
    // chosen there, the chart's message follows.
    if (std::string(c.account) == "1.4.35.99") user.on("EDITORVS").see("Código|Nombre").press("Cancelar");
    user.on("MSGSTOP").see(c.told).press("&Aceptar");
    accounting::ZQINCBOD();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    // After any refusal the table still holds only the two sample warehouses.
    EXPECT_EQ(warehouse_rows().size(), 2u);
  }
}

// ZQCON34 browses the warehouses. On leaving it asks whether to square balances, and answering
// "Si" runs the ZQdabod script, which is the only one recorded.
TEST_F(Masters, TheWarehouseBrowseShowsKindsAndOffersToSquareStock) {
  kit::ScriptedUser user;
  user.on("FoldFicha")
      .see("Fichas de Bodegas")
      .see("Nombre de la Bodega")
      .see("BODEGA PRINCIPAL")
      .see("GN General")
      .see("PT Productos Terminados")
      .png(commontest::png_path("bodegas.png"))
      .press("&Salir");
  user.on("ALERT").see("Desea Cuadrar saldos ?").press("Si");
  xb::call_function("ZQCON34");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(scripts, std::vector<std::string>{"ZQdabod"});
}

// G_FECHAINI sets the month in the heading. The hook is replaced so that it also captures MCODIGO
// at the moment the script runs.
TEST_F(Masters, BudgetsAreEnteredOnDetailAccountsOnly) {
  xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
  std::string code_seen;
  charttest::script_hook = [&](const std::string& name) {
    scripts.push_back(name);
    code_seen = xb::rtrim_text(xb::get_var("MCODIGO").s());
  };
  kit::ScriptedUser user;
  user.on("FoldFicha")
      .see("Presupuesto mes :    Enero 2026")
      .png(commontest::png_path("presupuestos.png"))
      .set(101, "1.1.05.")
      .press("&Modificar")  // a group: nothing to enter
      .set(101, "1.1.05.05")
      .press("&Nuevo")
      .press("&Borrar")
      .press("&Salir");
  user.on("MSGSTOP").see("No se pueden eliminar cuentas").press("&Aceptar");
  xb::call_function("ZQCON33");
  EXPECT_TRUE(user.done()) << user.report();
  // Only the "&Nuevo" on the detail account runs zqCon33. "&Modificar" on the group runs nothing,
  // and "&Borrar" is refused with a message.
  EXPECT_EQ(scripts, std::vector<std::string>{"zqCon33"});
  EXPECT_EQ(code_seen, "1.1.05.05");
}

}  // namespace
