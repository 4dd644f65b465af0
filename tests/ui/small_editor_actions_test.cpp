// The small editors' actions and the grid re-synchronising helpers by name,
// on a grid over a real table: deleting under the lock (packing only an
// exclusive open), grid-editor columns through their record-image
// variables, and where the grid stands after rows come and go.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include <filesystem>

#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "kit/work_area_source.h"
#include "ui/data_grid_object.h"
#include "ui_test_support.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Each test works in its own temporary folder. SetUp turns the deleted setting on, which is why
// names() skips deleted rows: a shared delete shows "01 03 " while record_count still says 3.
class SmallEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zqedit-XXXXXX";
    // mkdtemp fills in the template in place and returns it, so dir_ copies the name before tmpl
    // goes out of scope.
    dir_ = ::mkdtemp(tmpl);
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    xb::settings().deleted = true;
    kit::clear_keys();
    file_ = dir_ + "/bodegas.dbf";
  }
  void TearDown() override {
    dbf::workareas().close_all();
    xb::settings() = xb::Settings();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The table anew with three warehouses, open shared or exclusively.
  dbf::WorkArea& open(bool shared) {
    // Everything is closed first because the table file is created anew at the same path. It is
    // filled through a default open, closed, and only then reopened with the sharing that was
    // asked for.
    dbf::workareas().close_all();
    dbf::Table::create(file_, {{"CODIGO", 'C', 2}, {"NOMBRE", 'C', 20}});
    {
      dbf::OpenOptions opt;
      opt.new_area = true;
      dbf::WorkArea& a = dbf::workareas().open(file_, "BOD", opt);
      for (const char* row : {"01BODEGA PRINCIPAL", "02PUNTO DE VENTA", "03PRODUCTO TERMINADO"}) {
        EXPECT_TRUE(a.append_blank());
        // Each literal holds the two-character code followed by the name: std::string(row, 2)
        // takes "01", and row + 2 points at "BODEGA PRINCIPAL".
        a.put(0, Value::str(std::string(row, 2)));
        a.put(1, Value::str(row + 2));
        a.commit();
        a.unlock_all();
      }
      dbf::workareas().close_all();
    }
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = shared;
    dbf::WorkArea& a = dbf::workareas().open(file_, "BOD", opt);
    dbf::workareas().select(a.number());
    a.go_top();
    return a;
  }
  // A dialog with a grid over the table (with a name column when asked);
  // `steps` runs with the grid's object once it shows.
  void with_grid(dbf::WorkArea& a, bool name_column, const std::function<void(kit::ScriptedUser&, Value)>& steps,
                 bool appends = false) {
    // The dialog, the grid and the lease live only for this call; steps registers the scripted
    // user's answers before activate, which runs the dialog until Salir ends it.
    kit::WorkAreaSource src(a.number());
    kit::Dialog dlg("EDITOR_PRUEBA", "Bodegas");
    kit::DataGrid g = dlg.data_grid(101);
    g.place(10, 10, 400, 200);
    g.bind(src);
    // With false, no field columns are added here; the column tests attach their own through
    // DETACHE2.
    if (name_column) g.column(kit::field_column("CODIGO", "Código")).column(kit::field_column("NOMBRE", "Nombre"));
    // A grid editor's append mode: a blank row below the last one.
    if (appends)
      g.on_append([&a]() -> uint64_t {
        // The append callback returns the new record number, or 0 when append_blank fails.
        if (!a.append_blank()) return 0;
        a.commit();
        a.unlock_all();
        return a.recno();
      });
    // The lease ties the kit grid to the work area and yields the script-level grid object that
    // the routines under test take by name.
    ui::DataGridLease lease(g, a.number());
    dlg.button(1, "&Salir", [&] { dlg.end(0); }).place(10, 220, 100, 30);
    kit::ScriptedUser user;
    steps(user, lease.object());
    dlg.activate();
    EXPECT_TRUE(user.done()) << user.report();
  }
  static std::string names(dbf::WorkArea& a) {
    std::string out;
    // Walks from the top with skip, so with deleted on the text holds only live rows, each code
    // followed by a space; the pointer is left at eof.
    for (a.go_top(); !a.eof(); a.skip(1)) out += a.get(0).s() + " ";
    return out;
  }
  std::string dir_, file_;
};

TEST_F(SmallEditors, DeletesUnderTheLockAndPacksOnlyAnExclusiveOpen) {
  // Each case reopens the table, puts the grid on record 02 by setting it to "PUNTO", runs the
  // routine by name and answers its confirmation. BORRAREC packs an exclusive open (3 records
  // become 2), BORRAREC2 leaves 3, and No deletes nothing.
  struct Case {
    const char* routine;
    bool shared;
    bool answer_yes;
    uint32_t records_after;
    std::string rows_after;
  } cases[] = {
      {"BORRAREC", true, true, 3, "01 03 "},      // shared: deleted, not packed
      {"BORRAREC", false, true, 2, "01 03 "},     // exclusive: packed
      {"BORRAREC2", false, true, 3, "01 03 "},    // never packs
      {"BORRAREC", true, false, 3, "01 02 03 "},  // the user said no
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + (c.shared ? " shared" : " exclusive"));
    dbf::WorkArea& a = open(c.shared);
    with_grid(a, true, [&](kit::ScriptedUser& user, Value grid) {
      user.on("EDITOR_PRUEBA").set(101, "PUNTO").call([grid, &c](kit::WindowView&) {
        xb::call_function(c.routine, {grid});
      }).press("Salir");
      // The confirmation is found by its window title and answered according to the case.
      user.on_title("Por favor confirme").see("Borrar este registro ?").press(c.answer_yes ? "Sí" : "No");
    });
    EXPECT_EQ(a.record_count(), c.records_after);
    EXPECT_EQ(names(a), c.rows_after);
    // Whatever the answer, the routine leaves no record lock behind.
    EXPECT_TRUE(xb::call_function("DBRLOCKLIST").a()->items.empty());
    dbf::workareas().close_all();
    // After closing, check_table finds no problem in the file, packed or not.
    EXPECT_EQ(dbf::check_table(file_, {}), std::vector<std::string>{});
  }
}

TEST_F(SmallEditors, GridEditorColumnsEditThroughTheRecordImageVariable) {
  dbf::WorkArea& a = open(true);
  // BUSCABOD acts as a lookup: the typed "9", padded by the two-character MCODIGO to "9 ", becomes
  // "09", and anything else becomes blank.
  xb::register_function("BUSCABOD", [](xb::Args&) {
    // A lookup that completes the typed code.
    xb::set_var("MCODIGO", Value::str(xb::get_var("MCODIGO").s() == "9 " ? "09" : ""));
    return Value::logical(true);
  });
  // Each column row holds 0, the caption, the field expression, the width, the picture and the
  // valid text; the code column's valid text passes the lookup's result through _F4X.
  const Value edc = Value::array(std::vector<Value>{
      Value::array(std::vector<Value>{Value::integer(0), Value::str("Código"), Value::str("BOD->CODIGO"),
                                      Value::integer(4), Value::str("@!"), Value::str("_F4X(BUSCABOD())")}),
      Value::array(std::vector<Value>{Value::integer(0), Value::str("Nombre"), Value::str("NOMBRE"),
                                      Value::integer(20), Value::str("@!"), Value::str("!EMPTY(MNOMBRE)")}),
  });
  xb::register_function("_F4X", [](xb::Args& a) { return xb::arg(a, 0); });
  xb::declare_public("MCODIGO", Value::str("  "), true);
  xb::declare_public("MNOMBRE", Value::str(std::string(20, ' ')), true);
  with_grid(a, false, [&](kit::ScriptedUser& user, Value grid) {
    user.on("EDITOR_PRUEBA")
        .call([grid, edc](kit::WindowView&) {
          // DETACHE2 attaches column 1 and then column 2 of the array to the grid under alias BOD;
          // with OBRWEDCTR3 set, MIREADVAR2 names the record-image variable MCODIGO.
          xb::call_function("DETACHE2", {edc, Value::integer(1), grid, Value::str("BOD")});
          xb::call_function("DETACHE2", {edc, Value::integer(2), grid, Value::str("BOD")});
          xb::set_var("OBRWEDCTR3", grid);
          EXPECT_EQ(xb::call_function("MIREADVAR2").s(), "MCODIGO");
        })
        .set(101, "PUNTO")
        .edit_cell(101, 2, "punto nuevo")  // the picture upper-cases it
        .edit_cell(101, 1, "9")            // the lookup completes it
        .call([](kit::WindowView&) { EXPECT_EQ(xb::call_function("MIREADVAR2").s(), "MCODIGO"); })
        .press("Salir");
  });
  // The grid was set to "PUNTO", so both edits landed in record 2: the name is upper-cased by the
  // @! picture and padded to the field's 20 characters.
  a.go_to(2);
  EXPECT_EQ(a.get(0).s(), "09");
  EXPECT_EQ(a.get(1).s(), "PUNTO NUEVO         ");
  // The public variable is cleared so it does not keep this test's grid object after the dialog
  // has gone.
  xb::set_var("OBRWEDCTR3", Value());
}

TEST_F(SmallEditors, ALookupColumnRefusesAnEmptyValueAndAPlainOneItsValidText) {
  dbf::WorkArea& a = open(true);
  // With no picture and no alias, the code column, whose valid text is a lookup, refuses an empty
  // value. The name column refuses one through !EMPTY(MNOMBRE) but takes "OTRO".
  const Value edc = Value::array(std::vector<Value>{
      Value::array(std::vector<Value>{Value::integer(0), Value::str("Código"), Value::str("CODIGO"), Value::integer(4),
                                      Value(), Value::str("_F4X(.T.)")}),
      Value::array(std::vector<Value>{Value::integer(0), Value::str("Nombre"), Value::str("NOMBRE"),
                                      Value::integer(20), Value(), Value::str("!EMPTY(MNOMBRE)")}),
  });
  xb::register_function("_F4X", [](xb::Args& a) { return xb::arg(a, 0); });
  with_grid(a, false, [&](kit::ScriptedUser& user, Value grid) {
    user.on("EDITOR_PRUEBA")
        .call([grid, edc](kit::WindowView&) {
          xb::call_function("DETACHE2", {edc, Value::integer(1), grid, Value()});
          xb::call_function("DETACHE2", {edc, Value::integer(2), grid, Value()});
          // data_grid_of gives back the kit grid behind the object, so cells are edited directly;
          // a refusal comes back as false with its text in error.
          kit::DataGrid g = ui::data_grid_of(grid);
          std::string error;
          EXPECT_FALSE(g.edit_cell(0, "", error));
          EXPECT_FALSE(g.edit_cell(1, "", error));
          EXPECT_TRUE(g.edit_cell(1, "OTRO", error)) << error;
        })
        .press("Salir");
  });
  // The grid stood on the first row, so record 1 keeps its code and takes the new name.
  a.go_to(1);
  EXPECT_EQ(a.get(0).s(), "01");
  EXPECT_EQ(xb::rtrim_text(a.get(1).s()), "OTRO");
}

// A column whose valid text calls a lookup gets the lookup button in its
// editor: the button runs the valid text and shows what it left in the
// record-image variable. A "_FSETDATTBOD" column is edited by choosing one
// of ATIPOSBOD's texts.
TEST_F(SmallEditors, TheLookupButtonAndTheListOfChoicesOfGridEditorColumns) {
  dbf::WorkArea& a = open(true);
  // BUSCABOD2 pads a one-digit code with a leading zero, so "7" becomes "07"; a longer code is
  // left as typed.
  xb::register_function("BUSCABOD2", [](xb::Args&) {
    // A lookup that completes a one-digit code.
    const std::string code = xb::alltrim_text(xb::get_var("MCODIGO").s());
    xb::set_var("MCODIGO", Value::str(code.size() == 1 ? "0" + code : code));
    return Value::logical(true);
  });
  xb::declare_public("ATIPOSBOD", Value::array(std::vector<Value>{Value::str("BODEGA"), Value::str("TIENDA")}), true);
  xb::declare_public("MCODIGO", Value::str("  "), true);
  xb::declare_public("MNOMBRE", Value::str(std::string(20, ' ')), true);
  const Value edc = Value::array(std::vector<Value>{
      Value::array(std::vector<Value>{Value::integer(0), Value::str("Código"), Value::str("CODIGO"), Value::integer(4),
                                      Value(), Value::str("_f4x(BUSCABOD2())")}),
      Value::array(std::vector<Value>{Value::integer(0), Value::str("Tipo"), Value::str("NOMBRE"), Value::integer(20),
                                      Value(), Value::str("_FSETDATTBOD()")}),
  });
  xb::register_function("_F4X", [](xb::Args& a) { return xb::arg(a, 0); });
  std::string shown_after_lookup;
  bool had_button = false;
  with_grid(a, false, [&](kit::ScriptedUser& user, Value grid) {
    user.on("EDITOR_PRUEBA")
        .call([grid, edc](kit::WindowView&) {
          xb::call_function("DETACHE2", {edc, Value::integer(1), grid, Value::str("BOD")});
          // After attaching, "Tienda" is matched by its beginning to the ATIPOSBOD choice
          // "TIENDA", which is what gets stored. Home then goes back to the code column, and F4
          // opens its editor, whose line edit takes the focus.
          xb::call_function("DETACHE2", {edc, Value::integer(2), grid, Value::str("BOD")});
        })
        .edit_cell(101, 2, "Tienda")  // one of the choices, by its beginning
        .keys("{Home}{F4}")
        .call([&](kit::WindowView&) {
          auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
          ASSERT_NE(line, nullptr);
          line->setText(QStringLiteral("7"));
          // The lookup button is a QAction child of the line edit named "lookup"; triggering it
          // runs the valid text and shows what BUSCABOD2 left in MCODIGO, so "7" reads "07".
          auto* lookup = line->findChild<QAction*>(QStringLiteral("lookup"));
          had_button = lookup != nullptr;
          ASSERT_NE(lookup, nullptr);
          lookup->trigger();
          shown_after_lookup = line->text().toStdString();
        })
        .keys("{Enter}")
        .press("Salir");
  });
  EXPECT_TRUE(had_button);
  EXPECT_EQ(shown_after_lookup, "07");
  // Both edits went to the first row, where the grid started.
  a.go_top();
  EXPECT_EQ(a.get(0).s(), "07");
  EXPECT_EQ(xb::rtrim_text(a.get(1).s()), "TIENDA");
}

TEST_F(SmallEditors, TheGridStandsWhereTheUserExpectsAfterRowsComeAndGo) {
  dbf::WorkArea& a = open(true);
  // The grid control's shown value marks the current row with "> " before its code; current_is
  // checks for that mark on the given code.
  auto current_is = [](const std::string& code) {
    return [code](kit::WindowView& w) {
      for (const auto& c : w.controls())
        if (c.id == 101) {
          EXPECT_NE(c.value.find("> " + code), std::string::npos) << code << "\n" << c.value;
        }
    };
  };
  with_grid(a, true, [&](kit::ScriptedUser& user, Value grid) {
    user.on("EDITOR_PRUEBA")
        .call([grid, &a](kit::WindowView&) {
          // A row added behind the grid's back: ESTABILINC shows it.
          ASSERT_TRUE(a.append_blank());
          // Record 04 is appended straight to the table, not through the grid, so it is ESTABILINC
          // that makes the grid show it and stand on it.
          a.put(0, Value::str("04"));
          a.commit();
          a.unlock_all();
          xb::call_function("ESTABILINC", {grid});
        })
        .call(current_is("04"))
        .call([grid, &a](kit::WindowView&) {
          // The last row deleted: ESTABILDEL with its position stands on the new last.
          ASSERT_TRUE(a.lock_record());
          // With deleted on, record 4 is removed and ESTABILDEL is told its position 4; this
          // leaves the grid on 03, the new last row.
          a.delete_record();
          a.unlock_all();
          xb::call_function("ESTABILDEL", {grid, Value::integer(4)});
        })
        .call(current_is("03"))
        .call([grid](kit::WindowView&) {
          // With NREGLBX at 1 and a nil second argument, ESTABILDELFAC leaves the grid on row 01.
          xb::set_var("NREGLBX", Value::integer(1));
          xb::call_function("ESTABILDELFAC", {grid, Value()});
        })
        .call(current_is("01"))
        .press("Salir");
  });
}

// The pick list's search routines by name over any grid: LOCALIZA with
// the combo's position in the field list, CONTRKEY always accepting.
TEST_F(SmallEditors, TheTypeAheadSearchByName) {
  dbf::WorkArea& a = open(true);
  const Value fields = Value::array(std::vector<Value>{Value::str("CODIGO"), Value::str("NOMBRE")});
  with_grid(a, true, [&](kit::ScriptedUser& user, Value grid) {
    user.on("EDITOR_PRUEBA")
        .call([grid, fields, &a](kit::WindowView&) {
          // LOCALIZA takes the text, the grid, the combo's position (2 picks NOMBRE from fields)
          // or a field name, and the field list. "TERM" is found inside "PRODUCTO TERMINADO", not
          // at its start, and an unmatched "NADA" leaves the pointer on record 3.
          xb::call_function("LOCALIZA", {Value::str("TERM"), grid, Value::integer(2), fields});
          EXPECT_EQ(a.recno(), 3u);
          xb::call_function("LOCALIZA", {Value::str("NADA"), grid, Value::integer(2), fields});
          EXPECT_EQ(a.recno(), 3u);
          xb::call_function("LOCALIZA", {Value::str("01"), grid, Value::str("CODIGO"), fields});
          EXPECT_EQ(a.recno(), 1u);
          EXPECT_TRUE(xb::call_function("CONTRKEY", {Value(), grid}).l());
        })
        .press("Salir");
  });
}

// AGREGAREC opens the append row below the last one; MODIFREC opens the
// editor on the focused cell, where the user types the value.
TEST_F(SmallEditors, AddAndModifyOpenTheRowsAsTheUserWould) {
  dbf::WorkArea& a = open(true);
  with_grid(
      a, true,
      [&](kit::ScriptedUser& user, Value grid) {
        // Setting the grid to "PRINCIPAL" puts it on row 01 before AGREGAREC adds a row through
        // the on_append callback, which with_grid installs because its last argument is true.
        user.on("EDITOR_PRUEBA")
            .set(101, "PRINCIPAL")
            .call([grid](kit::WindowView&) { EXPECT_TRUE(xb::call_function("AGREGAREC", {grid}).l()); })
            .call([grid](kit::WindowView&) {
              // With the focus on column 0, MODIFREC opens the code's editor, where "04" and Enter
              // are typed; the new record 4 ends up holding that code.
              ui::data_grid_of(grid).set_focused_column(0);
              xb::call_function("MODIFREC", {grid, Value()});
            })
            .keys("04{Enter}")
            .press("Salir");
      },
      true);
  EXPECT_EQ(a.record_count(), 4u);
  a.go_to(4);
  EXPECT_EQ(a.get(0).s(), "04");
}

}  // namespace
