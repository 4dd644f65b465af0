// BROWSAUX1 with its text search, and MSGLIST, over the real widgets.
#include <gtest/gtest.h>

#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/pick_list.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"

namespace {

using xb::Value;

// Four rows of code, space-padded name, a March 2026 date and a balance with two decimals; go_to
// and current count rows from 1, and the search cases count columns from 0.
ui::ArrayPickSource customers() {
  auto row = [](const char* code, const char* name, int day, double balance) {
    return std::vector<Value>{Value::str(code), Value::str(name), Value::date(xb::ymd_to_day(2026, 3, day)),
                              Value::num(balance, 10, 2)};
  };
  return ui::ArrayPickSource({row("C001", "Peña y Compañía Ltda.  ", 1, 1500),
                              row("C002", "Almacén El Ñandú       ", 12, 0),
                              row("C003", "Distribuidora Pérez    ", 25, 325.5),
                              row("C004", "Ferretería Central     ", 31, 80)});
}

const std::vector<std::string> kHeadings = {"Código", "Nombre", "Fecha", "Saldo"};

TEST(Busca2, SearchesForwardFromTheCurrentRowThenFromTheTop) {
  // start is the row the search begins on, col the column searched, found the expected result and
  // row where the source must stand afterwards.
  struct Case {
    long start;
    size_t col;
    std::string text;
    bool found;
    long row;
  } cases[] = {
      {1, 1, "ñandú", true, 2},        // upper-cased accents match
      {3, 1, "  pérez ", true, 3},     // the current row counts, text trimmed
      {4, 1, "PEÑA", true, 1},         // wraps to the top
      {2, 2, "-03-2026", true, 2},     // a date column by its text form
      {3, 3, "80", true, 4},           // a number by its shown text
      {3, 1, "ZAPATERÍA", false, 3},   // nothing: back where it started
  };
  for (const auto& c : cases) {
    // A fresh source for each case, so a search that moves the position cannot affect the next
    // case.
    auto src = customers();
    src.go_to(c.start);
    // The balance case shows that the shown text is searched: from row 3, '325.50' has no '80' and
    // row 4's '80.00' does.
    EXPECT_EQ(ui::BUSCA2(src, c.col, c.text), c.found) << c.text;
    EXPECT_EQ(src.current(), c.row) << c.text;
  }
}

TEST(Browsaux1, FindsATextWrapsAndReturnsTheFirstColumn) {
  // The test starts with no queued keystrokes.
  kit::clear_keys();
  auto src = customers();
  src.go_to(3);
  kit::ScriptedUser user;
  // The browse opens on row 3; Buscar opens the search dialog, where control 102 takes the column
  // heading and control 104 the text, then Seleccionar chooses the row found.
  user.on("BROWSAUX1").see("Seleccione Clientes").see("Distribuidora Pérez").press("Buscar").press("Seleccionar");
  user.on_title("Buscar texto").set(102, "Nombre").set(104, "compañía").press("Buscar");
  // The four-space value is what comes back only on cancel, as the next test shows.
  const Value r = ui::BROWSAUX1(src, Value::str("    "), kHeadings, "Clientes");
  EXPECT_EQ(r.s(), "C001");  // found from the top, after the search passed the end
  EXPECT_TRUE(user.done()) << user.report();
}

TEST(Browsaux1, CancelReturnsTheValueGivenAndEnterChooses) {
  auto src = customers();
  {
    kit::ScriptedUser user;
    user.on("BROWSAUX1").press("Cancelar");
    EXPECT_EQ(ui::BROWSAUX1(src, Value::str("C999"), kHeadings, "Clientes").s(), "C999");
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    kit::ScriptedUser user;
    // From row 2, Down moves to row 3 and Enter chooses it, so its first column, C003, comes back.
    user.on("BROWSAUX1").keys("{Down}{Enter}");
    // The browse starts on the row the source stands on, so row 2 is set before the call.
    src.go_to(2);
    EXPECT_EQ(ui::BROWSAUX1(src, Value::str("C999"), kHeadings, "Clientes").s(), "C003");
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST(Browsaux1, ByNameWithoutATableIsAnError) {
  // Called by name with a value and a column but no table open, it throws XbError rather than
  // showing a browse.
  EXPECT_THROW(xb::call_function("BROWSAUX1", {Value::str("X"), Value::str("CODIGO")}), xb::XbError);
}

TEST(MsgList, ReturnsThePositionAndRefusesAnEmptyArray) {
  kit::ScriptedUser user;
  // For a flat array the result is the 1-based position typed into control 101, here 3 for Marzo.
  user.on("MSGLIST").see("Enero").set(101, "3").press("Close");
  Value months = Value::array({Value::str("Enero"), Value::str("Febrero"), Value::str("Marzo")});
  EXPECT_EQ(xb::call_function("MSGLIST", {months, Value::str("Meses")}).n(), 3);
  // An array of row arrays shows each inner element as a column; closing without typing a position
  // returns 1, the only row.
  user.on("MSGLIST").see("1105").see("Caja general").press("Close");
  Value rows = Value::array({Value::array({Value::str("1105"), Value::str("Caja general"), Value::num(10, 8, 2)})});
  EXPECT_EQ(xb::call_function("MSGLIST", {rows}).n(), 1);
  // An empty array is refused with this message, and the function returns 0.
  user.on("MSGSTOP").see("Alguno de los Parámetros pasados a MsgList es incorrecto").press("Aceptar");
  EXPECT_EQ(xb::call_function("MSGLIST", {Value::array(std::vector<Value>{})}).n(), 0);
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
