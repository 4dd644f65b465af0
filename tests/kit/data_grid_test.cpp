// The data grid in a dialog, driven through the scripted user and the real
// widget: choosing rows, editing cells, clicks, append and confirmed delete,
// and the rows in view in the transcript.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <cstdio>

#include <filesystem>
#include <fstream>

#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/layout_check.h"
#include "kit/scripted_user.h"
#include "kit/text_lines_source.h"
#include "kit/work_area_source.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/native_block.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"
#include "xbase/settings.h"

namespace {

using xb::Value;

class DataGridTest : public dbftest::EngineTest {
 protected:
  // Clients: CODIGO, NOMBRE, CIUDAD, SALDO; rows as given.
  dbf::WorkArea& clients(const std::vector<std::tuple<std::string, std::string, std::string, double>>& rows) {
    const std::string path = dir.path() + "/clientes.dbf";
    dbf::Table::create(path, {{"CODIGO", 'C', 5, 0, 0}, {"NOMBRE", 'C', 24, 0, 0},
                              {"CIUDAD", 'C', 14, 0, 0}, {"SALDO", 'N', 12, 2, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    dbf::WorkArea& a = dbf::workareas().open(path, "CLIENTES", opt);
    for (const auto& [cod, nom, ciu, saldo] : rows) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str(cod));
      a.put(1, Value::str(nom));
      a.put(2, Value::str(ciu));
      a.put(3, Value::num(saldo, 12, 2));
      a.commit();
    }
    a.unlock_all();
    a.order_create(dir.path() + "/clientes.cdx", "CODIGO", "CODIGO", "", false);
    return a;
  }
  std::string png(const std::string& name) {
    const auto d = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
    std::filesystem::create_directories(d);
    return (d / name).string();
  }
};

// What the handlers heard, for the checks.
struct Heard {
  int enters = 0, doubles = 0;
  std::vector<int> headers, rights;
};

// The client browse: code frozen, name editable with a validation, balance
// with a picture; Ins appends, Del deletes after asking.
void browse_clients(dbf::WorkArea& a, Heard& heard) {
  kit::WorkAreaSource src(a.number());
  kit::Dialog dlg("CLIENTES", "Clientes");
  dlg.set_size(1024, 768);
  kit::DataGrid g = dlg.data_grid(101);
  dlg.data_grid(101).move(10, 10, 996, 660);
  kit::GridColumn name = kit::field_column("NOMBRE", "Nombre del cliente");
  name.width = 24;
  name.valid = [](const Value& v) { return !v.s().empty() && v.s()[0] != ' '; };
  kit::GridColumn balance = kit::field_column("SALDO", "Saldo");
  balance.picture = "@E 999,999,999.99";
  balance.editable = false;
  kit::GridColumn code = kit::field_column("CODIGO", "Código");
  code.editable = false;
  g.bind(src).column(code).column(name).column(kit::field_column("CIUDAD", "Ciudad")).column(balance).freeze(1);
  g.on_enter([&] { ++heard.enters; })
      .on_double_click([&] { ++heard.doubles; })
      .on_header_click([&](int col) { heard.headers.push_back(col); })
      .on_right_click([&](int col) { heard.rights.push_back(col); })
      .on_append([&]() -> uint64_t {
        dbf::WorkArea& w = *dbf::workareas().current();
        if (!w.append_blank()) return 0;
        w.put(0, Value::str("99999"));
        w.put(1, Value::str("Nuevo"));
        w.commit();
        w.unlock_all();
        return w.recno();
      })
      .on_delete([] {
        dbf::WorkArea& w = *dbf::workareas().current();
        if (!w.lock_record()) return;
        w.delete_record();
        w.unlock_all();
      });
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
}

TEST_F(DataGridTest, ChoosingEditingAndClickingThroughTheScriptedUser) {
  dbf::WorkArea& a = clients({{"00010", "Ana Gómez", "Medellín", 1500.5},
                              {"00020", "Bernardo Ruiz", "Bogotá", -20},
                              {"00030", "Carmen Peña", "Cali", 0},
                              {"00040", "Darío Ñáñez", "Pasto", 1234567.89}});
  kit::ScriptedUser user;
  user.on("CLIENTES")
      .check_layout()
      .png(png("rejilla_clientes.png"))
      .see("Nombre del cliente")
      .see("1.234.567,89")
      .set(101, "carmen")
      .edit_cell(101, 2, "Carmen Peña de Ruiz")
      .click_header(101, 3)
      .double_click(101)
      .right_click(101)
      .grid_end(101)
      .keys("{Enter}")
      .set(101, "2")
      .call([](kit::WindowView& w) {
        for (const auto& c : w.controls())
          if (c.id == 101) { EXPECT_NE(c.value.find("> 00020"), std::string::npos) << c.value; }
      })
      .press("Salir");
  Heard heard;
  browse_clients(a, heard);
  EXPECT_TRUE(user.done()) << user.report();
  a.go_to(3);
  EXPECT_EQ(a.get(1).s().substr(0, 19), "Carmen Peña de Ruiz");
  EXPECT_EQ(heard.headers, std::vector<int>{2});
  EXPECT_EQ(heard.doubles, 1);
  EXPECT_EQ(heard.rights, std::vector<int>{2});  // the column whose heading was clicked
  EXPECT_EQ(heard.enters, 1);
  // The transcript shows the rows in view, the current one marked.
  EXPECT_NE(user.transcript().find("rows 101 browse"), std::string::npos) << user.transcript();
  EXPECT_NE(user.transcript().find("\"> 00020 | Bernardo Ruiz"), std::string::npos) << user.transcript();
}

TEST_F(DataGridTest, TypingEditsF4EditsAndARefusedValueKeepsTheEditorOpen) {
  dbf::WorkArea& a = clients({{"00010", "Ana", "Medellín", 1}, {"00020", "Beto", "Cali", 2}});
  kit::ScriptedUser user;
  user.on("CLIENTES")
      .set(101, "beto")
      .keys("{Right}Roberto{Enter}")              // a typed letter starts editing the name
      .keys("{Left}{F4}{Home}X{Enter}")            // the code is not editable: nothing opens
      .keys("{Right}{Right}{F4}{End}es{Enter}")    // F4 edits the city in place
      .keys("{Left}{F4}{Home}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del} {Enter}{Esc}")  // refused, then cancelled
      .press("Salir");
  Heard heard;
  browse_clients(a, heard);
  EXPECT_TRUE(user.done()) << user.report();
  a.go_to(2);
  EXPECT_EQ(a.get(0).s(), "00020");
  EXPECT_EQ(a.get(1).s().substr(0, 8), "Roberto ");
  EXPECT_EQ(a.get(2).s().substr(0, 7), "Calies ");
}

TEST_F(DataGridTest, InsertAppendsAndDeleteAsksFirst) {
  dbf::WorkArea& a = clients({{"00010", "Ana", "Medellín", 1}, {"00020", "Beto", "Cali", 2}});
  kit::ScriptedUser user;
  // One window, its steps in order; each question is answered by the
  // expectations that follow it.
  user.on("CLIENTES")
      .set(101, "ana")
      .keys("{Ins}")
      .see("> 99999")
      .keys("{Del}")
      .set(101, "ana")
      .keys("{Del}")
      .call([](kit::WindowView& w) {
        for (const auto& c : w.controls())
          if (c.id == 101) { EXPECT_EQ(c.value.find("00010"), std::string::npos) << c.value; }
      })
      .press("Salir");
  user.on("MSGYESNO").see("Desea eliminar este registro ?").press("No");
  user.on("MSGYESNO").press("Si");
  Heard heard;
  browse_clients(a, heard);
  EXPECT_TRUE(user.done()) << user.report();
  a.go_to(1);
  EXPECT_TRUE(a.deleted());
  a.go_to(3);
  EXPECT_EQ(a.get(0).s(), "99999");
  EXPECT_FALSE(a.deleted());
}

TEST_F(DataGridTest, ScenarioWordsDriveTheGridAndAnEmptyTableShowsNoRows) {
  dbf::WorkArea& a = clients({});
  kit::ScriptedUser user;
  std::string error;
  ASSERT_TRUE(user.load_scenario_text(
      "window CLIENTES\n"
      "  top 101\n"
      "  end 101\n"
      "  click-header 101 1\n"
      "  keys {Ins}\n"
      "  see \"> 99999\"\n"
      "  edit-cell 101 2 \"Escrito en escenario\"\n"
      "  double-click 101\n"
      "  right-click 101\n"
      "  press Salir\n",
      error))
      << error;
  Heard heard;
  browse_clients(a, heard);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(heard.headers, std::vector<int>{0});
  EXPECT_EQ(heard.doubles, 1);
  EXPECT_EQ(heard.rights, std::vector<int>{1});
  a.go_bottom();
  EXPECT_EQ(a.get(1).s().substr(0, 20), "Escrito en escenario");
  EXPECT_NE(user.transcript().find("\"> 99999 | Escrito en escenario"), std::string::npos) << user.transcript();
  kit::ScriptedUser bad;
  EXPECT_FALSE(bad.load_scenario_text("window CLIENTES\n  edit-cell 101 x \"a\"\n", error));
}

TEST_F(DataGridTest, ATextFileShowsItsLinesAsRows) {
  const std::string path = dir.path() + "/informe.txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= 500; ++i) out << "Línea de informe número " << i << "\n";
  }
  kit::TextLinesSource src(path);
  ASSERT_TRUE(src.ok());
  kit::ScriptedUser user;
  user.on("VISOR").grid_end(101).see("número 500").set(101, "250").see("número 250").press("Salir");
  kit::Dialog dlg("VISOR", "Informe");
  kit::GridColumn text;
  text.heading = "Informe";
  text.width = 60;
  text.data = [&] { return Value::str(src.line()); };
  dlg.data_grid(101).bind(src).column(text);
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace

namespace {

// The scroll bar shows the key position within the key count, and moving
// its thumb brings that key's row into view.
TEST_F(DataGridTest, TheScrollBarMapsTheKeyPosition) {
  std::vector<std::tuple<std::string, std::string, std::string, double>> rows;
  for (int i = 1; i <= 300; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%05d", 301 - i);  // the order reverses the records
    rows.emplace_back(code, "Cliente " + std::to_string(i), "Cali", i);
  }
  dbf::WorkArea& a = clients(rows);
  auto bar = [](kit::WindowView&) {
    QWidget* w = QApplication::activeModalWidget();
    return w ? w->findChild<QScrollBar*>() : nullptr;
  };
  kit::ScriptedUser user;
  user.on("CLIENTES")
      .call([&](kit::WindowView& w) {
        QScrollBar* b = bar(w);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->maximum(), 300);
        EXPECT_EQ(b->value(), 1);
      })
      .grid_end(101)
      .call([&](kit::WindowView& w) { EXPECT_EQ(bar(w)->value(), 300); })
      .call([&](kit::WindowView& w) { bar(w)->setValue(150); })
      .see("> 00150")
      .press("Salir");
  Heard heard;
  browse_clients(a, heard);
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace

namespace {

// A grid narrower than its columns: the frozen code stays while End and
// Left pan the others; grid lines off and own colours.
TEST_F(DataGridTest, FrozenColumnsStayWhilePanning) {
  dbf::WorkArea& a = clients({{"00010", "Ana Gómez", "Medellín", 10}, {"00020", "Beto", "Cali", 20}});
  kit::WorkAreaSource src(a.number());
  kit::ScriptedUser user;
  kit::Dialog dlg("ESTRECHA", "Clientes");
  kit::DataGrid g = dlg.data_grid(101);
  g.move(10, 10, 260, 120);
  kit::GridLook look;
  look.vertical_lines = false;
  look.header = {kit::rgb(0, 0, 58), kit::rgb(200, 200, 255)};
  g.bind(src)
      .column(kit::field_column("CODIGO", "Código"))
      .column(kit::field_column("NOMBRE", "Nombre"))
      .column(kit::field_column("CIUDAD", "Ciudad"))
      .column(kit::field_column("SALDO", "Saldo"))
      .freeze(1)
      .look(look);
  int focused_after_end = -1;
  user.on("ESTRECHA")
      .focus(101)
      .keys("{End}")
      .call([&](kit::WindowView&) { focused_after_end = g.focused_column(); })
      .png(png("rejilla_congelada.png"))
      .keys("{Home}")
      .press("Salir");
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(focused_after_end, 3);
  EXPECT_EQ(g.focused_column(), 0);
}

}  // namespace

namespace {

// The key handler sees keys before the grid: what it keeps does not move
// the grid; what it leaves does.
TEST_F(DataGridTest, TheKeyHandlerSeesKeysFirst) {
  dbf::WorkArea& a = clients({{"00010", "Ana", "Cali", 1}, {"00020", "Beto", "Cali", 2}, {"00030", "Ciro", "Cali", 3}});
  kit::WorkAreaSource src(a.number());
  kit::ScriptedUser user;
  kit::Dialog dlg("TECLAS", "Clientes");
  std::vector<int> seen;
  kit::DataGrid g = dlg.data_grid(101);
  g.bind(src).column(kit::field_column("CODIGO", "Código")).on_key([&](int key) {
    seen.push_back(key);
    return key == xb::K_PGDN || key == xb::K_F5;
  });
  user.on("TECLAS").focus(101).keys("{PgDn}{F5}{Down}").see("> 00020").press("Salir");
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(seen, (std::vector<int>{xb::K_PGDN, xb::K_F5, xb::K_DOWN}));
}

}  // namespace

namespace {

// A stand-in for the program's calculator: it takes keys until Esc, as the
// real one does, and keeps what it took.
struct CalculatorStandIn {
  int runs = 0;
  std::vector<int> keys;
};
CalculatorStandIn& calculator() {
  static CalculatorStandIn c;
  static const bool registered = xb::register_function("CALCUL", [](xb::Args&) {
    ++c.runs;
    for (int k = xb::inkey(true); k != xb::K_ESC && k != 0; k = xb::inkey(true)) c.keys.push_back(k);
    return Value::num(0, -1, 2);
  });
  (void)registered;
  return c;
}

// Alt+F1 in a grid, browsing or editing a cell, runs the calculator; the
// keys typed while it runs (another Alt+F1 too) are its own, and the grid
// keeps its row, its cells and an open editor's text.
TEST_F(DataGridTest, AltF1RunsTheCalculatorAndLeavesTheRowsAsTheyWere) {
  struct Case {
    const char* keys;
    const char* name_after;  // the second client's name
    std::vector<int> calculator_keys;
  };
  const std::vector<Case> cases = {
      {"{Down}{AltF1}7x{AltF1}{Down}{Esc}", "Beto", {'7', 'x', xb::K_ALT_F1, xb::K_DOWN}},
      {"{Down}{Right}{F4}{AltF1}3{Esc}{Esc}", "Beto", {'3'}},          // the editor stays, then is cancelled
      {"{Down}{Right}{F4}{End}rt{AltF1}{Esc}o{Enter}", "Betorto", {}},  // typing goes on where it was
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    dbf::WorkArea& a = clients({{"00010", "Ana", "Cali", 1}, {"00020", "Beto", "Cali", 2}, {"00030", "Ciro", "Cali", 3}});
    kit::WorkAreaSource src(a.number());
    calculator() = {};
    kit::ScriptedUser user;
    kit::Dialog dlg("CALCULO", "Clientes");
    kit::DataGrid g = dlg.data_grid(101);
    g.bind(src).column(kit::field_column("CODIGO", "Código")).column(kit::field_column("NOMBRE", "Nombre"));
    user.on("CALCULO").focus(101).keys(c.keys).see("> 00020").press("Salir");
    dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel();
    dlg.activate();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(calculator().runs, 1);
    EXPECT_EQ(calculator().keys, c.calculator_keys);
    a.go_to(2);
    EXPECT_EQ(xb::alltrim_text(a.get(1).s()), c.name_after);
    EXPECT_EQ(a.record_count(), 3u);
    dbf::workareas().close_all();
    std::filesystem::remove(dir.path() + "/clientes.dbf");
    std::filesystem::remove(dir.path() + "/clientes.cdx");
  }
}

// Alt+F1 goes to the grid's key handler first, then to a SET KEY handler
// bound for it; the calculator itself runs only when neither takes it.
TEST_F(DataGridTest, AltF1GoesToTheKeyHandlerThenItsSetKeyHandler) {
  dbf::WorkArea& a = clients({{"00010", "Ana", "Cali", 1}, {"00020", "Beto", "Cali", 2}});
  kit::WorkAreaSource src(a.number());
  calculator() = {};
  xb::SetKeyGuard keys;
  int bound_runs = 0;
  xb::set_key(xb::K_ALT_F1, xb::native_block([&](xb::Args&) {
    ++bound_runs;
    return Value();
  }));
  bool handler_takes = true;
  kit::ScriptedUser user;
  kit::Dialog dlg("CALCULO", "Clientes");
  kit::DataGrid g = dlg.data_grid(101);
  g.bind(src).column(kit::field_column("CODIGO", "Código")).on_key([&](int key) {
    return key == xb::K_ALT_F1 && handler_takes;
  });
  user.on("CALCULO")
      .focus(101)
      .keys("{AltF1}")
      .call([&](kit::WindowView&) { handler_takes = false; })
      .keys("{Down}{AltF1}")
      .see("> 00020")
      .press("Salir");
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(bound_runs, 1);
  EXPECT_EQ(calculator().runs, 0);
}

}  // namespace

namespace {

// Columns measured from the font: a width in characters holds that many
// digits, and a row whose text is wider (capitals in a proportional font)
// widens its column once it has been in view, so no shown text is clipped.
TEST_F(DataGridTest, ColumnsHoldTheirTextsAtTheGridsFont) {
  std::vector<std::tuple<std::string, std::string, std::string, double>> rows;
  for (int i = 0; i < 60; ++i) rows.emplace_back("C" + std::to_string(1000 + i), "ALMACEN " + std::to_string(i), "CALI", i);
  rows.emplace_back("C9999", "WWWW MMMM WWWW MMMM WWWW", "MMMMMMMMMMMMMM", 999999999.99);
  dbf::WorkArea& a = clients(rows);
  kit::WorkAreaSource src(a.number());
  kit::ScriptedUser user;
  // The first page, then the last (its widest row not seen before).
  user.on("CLIENTES").check_layout().png(png("columnas_fuente.png")).grid_end(101).see("WWWW MMMM").check_layout()
      .png(png("columnas_fuente_fin.png")).press("Salir");
  kit::Dialog dlg("CLIENTES", "Clientes");
  dlg.set_size(1024, 768);
  kit::DataGrid g = dlg.data_grid(101);
  g.move(10, 10, 996, 660);
  g.set_font("MS Sans Serif", 18);
  kit::GridColumn code;
  code.heading = "C";
  code.width = 8;
  code.data = [] { return Value::str("C0100000"); };
  kit::GridColumn name = kit::field_column("NOMBRE", "N");
  name.width = 24;
  kit::GridColumn city = kit::field_column("CIUDAD", "Ciudad");
  city.width = 14;
  g.bind(src).column(code).column(name).column(city).column(kit::field_column("SALDO", "Saldo"));
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel().move(10, 700, 90, 30);
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
