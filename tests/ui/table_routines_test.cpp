// The screen pieces over real tables: BROWSAUX1 by name on the current work
// area, REGULAAREA, MIDEBUGUER, and the kit's message boxes by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/table_pick_source.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

// A customers table in a scratch folder, ordered by code, with one deleted
// record; the area is left on "C003", the first record of the file.
class TableRoutines : public ::testing::Test {
 protected:
  // Each test gets a fresh folder and default settings. The file holds records 1=C003, 2=C001,
  // 3=C004 (deleted) and 4=C002. The CODIGO order therefore reads C001, C002, C003, C004, and the
  // area is left on record 1, C003.
  void SetUp() override {
    char tmpl[] = "/tmp/zqui-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    const std::string file = dir_ + "/clientes.dbf";
    dbf::Table::create(file, {{"CODIGO", 'C', 4}, {"NOMBRE", 'C', 20}, {"FECHA", 'D', 8}, {"SALDO", 'N', 10, 2}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(file, "CLIENTES", opt);
    dbf::workareas().select(a.number());
    add(a, "C003", "Distribuidora Pérez", 25, 325.5);
    add(a, "C001", "Peña y Compañía Ltda.", 1, 1500);
    add(a, "C004", "Ferretería Central", 31, 80);
    a.go_to(3);
    // The lock must succeed before the delete, so record 3 is locked first and every lock is
    // released afterwards.
    ASSERT_TRUE(a.lock_record());
    a.delete_record();
    a.unlock_all();
    add(a, "C002", "Almacén El Ñandú", 12, 0);
    // The index is built after all four appends, so it covers every record, including the deleted
    // C004.
    a.order_create(dir_ + "/clientes.cdx", "CODIGO", "CODIGO", "", false);
    a.go_to(1);
  }
  void TearDown() override {
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Field positions 0 to 3 follow the column order given to Table::create. Locks are released
  // after each commit.
  static void add(dbf::WorkArea& a, const char* code, const char* name, int day, double balance) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(code));
    a.put(1, Value::str(name));
    a.put(2, Value::date(xb::ymd_to_day(2026, 3, day)));
    a.put(3, Value::num(balance, 10, 2));
    a.commit();
    a.unlock_all();
  }
  static dbf::WorkArea& area() { return *dbf::workareas().current(); }
  // Walks rows 1 to count() by moving the source itself, so the source is left on the last row.
  static std::vector<std::string> codes(ui::PickSource& src) {
    std::vector<std::string> out;
    for (long r = 1; r <= src.count(); ++r) {
      src.go_to(r);
      out.push_back(src.column(0).s());
    }
    return out;
  }
  // Sends the starting value, the four field names, their headers and a title. The title
  // "Clientes" is why the box reads "Seleccione Clientes".
  static Value browse_by_name(const Value& value) {
    return xb::call_function(
        "BROWSAUX1", {value, Value::array({Value::str("CODIGO"), Value::str("NOMBRE"), Value::str("FECHA"),
                                           Value::str("SALDO")}),
                      Value::array({Value::str("Código"), Value::str("Nombre"), Value::str("Fecha"),
                                    Value::str("Saldo")}),
                      Value::str("Clientes")});
  }
  std::string dir_;
};

// With deleted records hidden, C004 drops out. Order 0 is file order: records 1, 2 and 4 give
// C003, C001, C002.
TEST_F(TableRoutines, RowsFollowTheOrderAndSetDeleted) {
  struct Case {
    bool deleted;
    int order;
    std::vector<std::string> codes;
  } cases[] = {
      {true, 1, {"C001", "C002", "C003"}},
      {false, 1, {"C001", "C002", "C003", "C004"}},
      {true, 0, {"C003", "C001", "C002"}},
  };
  for (const auto& c : cases) {
    xb::settings().deleted = c.deleted;
    ASSERT_TRUE(area().set_order(c.order));
    // Record 4 is C002 in every case, so the source must open on that row whatever the order.
    area().go_to(4);  // C002
    auto src = ui::make_table_pick_source({"CODIGO", "RTRIM(UPPER(NOMBRE))"});
    ASSERT_TRUE(src);
    EXPECT_EQ(src->column(0).s(), "C002") << "starts on the current record";
    EXPECT_EQ(codes(*src), c.codes);
    src->go_to(1);
    // Row 1 is C001 (record 2) under the CODIGO order, and C003 (record 1) in file order.
    EXPECT_EQ(area().recno(), c.order ? 2u : 1u) << "the record pointer follows the row";
    // Column 1 is an expression, not a field: the upper-cased, right-trimmed name.
    EXPECT_EQ(src->column(1).s(), c.order ? "PEÑA Y COMPAÑÍA LTDA" : "DISTRIBUIDORA PÉREZ");
  }
  // A deleted current record that is hidden: the list starts at the top.
  area().go_to(3);
  // The last case left deleted records hidden, so record 3 has no row and the source starts at row
  // 1.
  EXPECT_EQ(ui::make_table_pick_source({"CODIGO"})->current(), 1);
  // A malformed expression yields no value once the handler answers Default.
  EXPECT_TRUE(ui::make_table_pick_source({"CODIGO +"})->column(0).is_nil());
}

// With default settings C004 is hidden. C003 is row 3 of 3, so a search for "compañía" from there
// wraps to C001, which is record 2.
TEST_F(TableRoutines, Browsaux1ByNameSearchesWrapsAndLeavesTheTableOnTheChoice) {
  kit::clear_keys();
  kit::ScriptedUser user;
  // From C003 (the last row) the search passes the end and finds C001.
  user.on("BROWSAUX1").see("Seleccione Clientes").see("Distribuidora Pérez").press("Buscar").press("Seleccionar");
  // 102 and 104 are the field and text controls of the search box.
  user.on_title("Buscar texto").set(102, "Nombre").set(104, "compañía").press("Buscar");
  EXPECT_EQ(browse_by_name(Value::str("    ")).s(), "C001");
  EXPECT_EQ(area().recno(), 2u);
  // A date column by its text form, then a search that finds nothing stays.
  user.on("BROWSAUX1").press("Buscar").press("Buscar").press("Seleccionar");
  user.on_title("Buscar texto").set(102, "Fecha").set(104, "12/03").press("Buscar");
  user.on_title("Buscar texto").set(102, "Nombre").set(104, "zapatería").press("Buscar");
  // Set before the call, so dates are shown as dd/mm/yyyy and "12/03" is part of C002's date text.
  xb::settings().date_format = "dd/mm/yyyy";
  EXPECT_EQ(browse_by_name(Value::str("    ")).s(), "C002");
  EXPECT_EQ(area().recno(), 4u);
  EXPECT_TRUE(user.done()) << user.report();
}

// Cancel gives back the value passed in, even though no record has that code.
TEST_F(TableRoutines, Browsaux1CancelReturnsTheValueGivenAndTheLastRowIsTheLastVisible) {
  kit::clear_keys();
  kit::ScriptedUser user;
  user.on("BROWSAUX1").press("Cancelar");
  EXPECT_EQ(browse_by_name(Value::str("C999")).s(), "C999");
  // The deleted C004 is hidden, so the last row is C003.
  user.on("BROWSAUX1").keys("{End}{Enter}");
  EXPECT_EQ(browse_by_name(Value::str("C999")).s(), "C003");
  EXPECT_TRUE(user.done()) << user.report();
  // With no table in the selected area the routine refuses.
  dbf::workareas().select(0);
  EXPECT_THROW(browse_by_name(Value::str("X")), xb::XbError);
}

// The first call names no open alias. The second passes the area number as text, which is not
// taken as an alias, so CLIENTES stays open.
TEST_F(TableRoutines, RegulaareaClosesByAliasAndKeepsTheSelection) {
  const std::string file = dir_ + "/maestro.dbf";
  dbf::Table::create(file, {{"CODIGO", 'C', 6}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  const int clientes = dbf::workareas().selected();
  const int maestro = dbf::workareas().open(file, "MAESTRO", opt).number();
  dbf::workareas().select(clientes);
  xb::call_function("REGULAAREA", {Value::str("nada")});
  xb::call_function("REGULAAREA", {Value::str(std::to_string(clientes))});  // a number is no alias
  EXPECT_NE(dbf::workareas().area(clientes), nullptr);
  // Surrounding spaces and letter case are ignored when matching the alias.
  xb::call_function("REGULAAREA", {Value::str(" maestro ")});
  EXPECT_EQ(dbf::workareas().area(maestro), nullptr);
  EXPECT_EQ(dbf::workareas().selected(), clientes);
  // Closing the selected area itself still leaves the selection on that area number.
  xb::call_function("REGULAAREA", {Value::str("Clientes")});
  EXPECT_EQ(dbf::workareas().area(clientes), nullptr);
  EXPECT_EQ(dbf::workareas().selected(), clientes);
}

// Before MAESTRO is open, the box reports its CODIGO as unavailable rather than failing.
TEST_F(TableRoutines, MidebuguerShowsTheCurrentAreaAndMaestroCodigo) {
  kit::ScriptedUser user;
  user.on("MSGINFO").see("Alias: CLIENTES").see("Registro: 1").see("MAESTRO->CODIGO: (no disponible)").press("Aceptar");
  xb::call_function("MIDEBUGUER", {});
  const std::string file = dir_ + "/maestro.dbf";
  dbf::Table::create(file, {{"CODIGO", 'C', 6}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& m = dbf::workareas().open(file, "MAESTRO", opt);
  ASSERT_TRUE(m.append_blank());
  m.put(0, Value::str("110505"));
  m.commit();
  // Opening MAESTRO in a new area moves the selection, so area 1, where CLIENTES was opened, is
  // selected again.
  dbf::workareas().select(1);
  // Scope 0 is the one the box reports as the upper scope.
  area().set_scope(0, Value::str("C002"));
  user.on("MSGINFO").see("Scope superior: C002").see("MAESTRO->CODIGO: 110505").press("Aceptar");
  xb::call_function("MIDEBUGUER", {});
  EXPECT_TRUE(user.done()) << user.report();
}

// MSGSTOP returns nil. MSGNOYES shows the box the scripted user knows as MSGYESNO, and pressing No
// gives false.
TEST(KitMessagesByName, MsgstopShowsItsBox) {
  kit::ScriptedUser user;
  user.on("MSGSTOP").see("Falta Librería").press("Aceptar");
  EXPECT_TRUE(xb::call_function("MSGSTOP", {Value::str("Falta Librería"), Value::str("Atención.....")}).is_nil());
  user.on("MSGYESNO").press("No");
  EXPECT_FALSE(xb::call_function("MSGNOYES", {Value::str("¿Continuar?")}).l());
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
