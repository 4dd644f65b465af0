// The delivery-note dialog: units per box and boxes make the total units
// as they are typed, the grid shows each line's units per box and boxes (0
// for a line typed as total units), a saved line comes back to the item
// field and a refused one keeps the total, "Eliminar" asks and deletes a
// line with boxes, Esc gives up the line being typed, an empty note leaves
// the option, and "Terminar" closes only when the finish says so. The
// finish is a stand-in here: the dialog reaches it by name.
#include <gtest/gtest.h>

#include <functional>

#include "common/test_png.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "kit/window_view.h"
#include "sales/delivery_dialog.h"
#include "sales/delivery_folder.h"
#include "sales/line_totals.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using salestest::StandIn;
using xb::Value;

// A pending note of 60 units in 5 boxes and 7 units typed as a total,
// opened for a change from the picker.
class DeliveryDialog : public salestest::DeliveryFolder {
 protected:
  void SetUp() override {
    DeliveryFolder::SetUp();
    add_note("00000004");
    add_note_line("00000004", "A001", 60, 5, 6000);
    add_note_line("00000004", "B002", 7, -1, 700);
    for (const char* v : {"NSUMDOCI", "NSUMIVAT", "NSUMGTOT"}) xb::declare_public(v, Value::num(0, 18, 2), true);
    xb::declare_public("XRECARGO", Value::str("1"), true);
    xb::declare_public("XVENCE", Value::date(0), true);
    xb::declare_public("MENUH", Value::integer(1), true);
    xb::declare_public("LANULAFAC", Value::logical(false), true);
    // The option that skips the stock check: the sample company has no
    // stock of its items.
    xb::declare_public("CLAVPASS", Value::integer(36), true);
  }

  // The note chosen for a change; the dialog's steps follow.
  kit::Expectation& open_note(kit::ScriptedUser& user) {
    user.on("MuestraPend").press("&Modif/Elim");
    user.on_title("Atención.....").press("&Modificar");
    return user.on("DLG_REMISIONES");
  }

  // Runs the dialog; `leave` as it came back.
  bool run() {
    bool leave = false;
    sales::DLGASTALB(leave);
    return leave;
  }

  int finishes = 0;
  bool finish_answer = true;
  StandIn finish_{"ZQTPRALB", [this](xb::Args&) {
                    ++finishes;
                    return Value::logical(finish_answer);
                  }};
};

// The grid's rows as the user sees them, one text per row.
std::function<void(kit::WindowView&)> read_control(int id, std::string& into) {
  return [id, &into](kit::WindowView& v) {
    for (const kit::ControlView& c : v.controls())
      if (c.id == id) into = c.value;
  };
}

TEST_F(DeliveryDialog, TheGridShowsUnitsPerBoxAndBoxesAndTheLayoutHolds) {
  std::string grid;
  kit::ScriptedUser user;
  open_note(user)
      .see("Remisión")
      .see("CANT/CAJA")
      .see("# Items: 2")
      .call(read_control(140, grid))
      .png(commontest::png_path("DLG_REMISIONES.png"))
      .check_layout()
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(finishes, 1);
  // Rows: code, description, VAT, unit, warehouse, unit price, units per
  // box, boxes, total units.
  EXPECT_NE(grid.find("100.00 | 12.00 | 5 | 60.00"), std::string::npos) << grid;
  EXPECT_NE(grid.find("100.00 | 0.00 | 0 | 7.00"), std::string::npos) << grid;
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryDialog, UnitsPerBoxTimesBoxesIsTheLineTotalAndASavedLineShowsBoth) {
  std::string total, grid;
  kit::ScriptedUser user;
  open_note(user)
      .press("&Incluír")
      .set(113, "A001")
      .keys("{Tab}")
      .set(117, "100")
      .set(118, "7")
      .set(119, "3")
      .keys("{Tab}")
      .call(read_control(120, total))
      .keys("{Enter}")
      .see("# Items: 3")
      .expect_focus(113)
      .keys("{Esc}")
      .call(read_control(140, grid))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::alltrim_text(total), "21.00");
  const auto lines = rows_of("ZQPDTGIN.DBF", {"NUMERO"});
  EXPECT_EQ(lines.size(), 2u);  // nothing registered: the finish is a stand-in
  EXPECT_NE(grid.find("| 7.00 | 3 | 21.00"), std::string::npos) << grid;
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryDialog, ARefusedLineKeepsTheTotalAndEscGivesUpTheLine) {
  xb::set_var("CLAVPASS", Value::integer(0));
  kit::ScriptedUser user;
  open_note(user)
      .press("&Incluír")
      .set(113, "A001")
      .keys("{Tab}")
      .set(120, "4")
      .keys("{Enter}")
      .see("# Items: 2")
      .expect_focus(120)
      .keys("{Esc}")
      .see("# Items: 2")
      .expect_focus(140)
      .press("&Terminar");
  user.on("MSGSTOP").see("Cantidad mayor que la existencia actual").keys("{Enter}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(live_rows("ZQPDTGIN.DBF"), 2u);
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryDialog, ALineTakenFromAnOrderStaysAndEscKeepsANoteWithLines) {
  // A line taken from an order stays: its order keeps what it delivered.
  add_note_line("00000004", "C003", 2, -1, 200, "00000003");
  kit::ScriptedUser user;
  open_note(user)
      .set(140, "C003")
      .press("&Eliminar")
      .see("# Items: 3")
      .set(140, "A001")
      .press("&Eliminar")
      .see("# Items: 2")
      .set(140, "B002")
      .press("&Eliminar")
      .see("# Items: 1")
      .close()
      .see("# Items: 1")
      .press("&Terminar");
  user.on("MSGSTOP").see("No se puede eliminar un renglón tomado de un pedido").keys("{Enter}");
  user.on("ALERT").see("Desea borrar registro ?").press("Si");
  user.on("ALERT").see("Desea borrar registro ?").press("Si");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryDialog, EliminarAsksAndDeletesALineWithBoxesAndAnEmptyNoteLeavesOnEsc) {
  kit::ScriptedUser user;
  open_note(user)
      .press("&Eliminar")
      .see("# Items: 1")
      .press("&Eliminar")
      .see("# Items: 0")
      .close();
  user.on("ALERT").see("Desea borrar registro ?").press("Si");
  user.on("ALERT").see("Desea borrar registro ?").press("Si");
  EXPECT_TRUE(run());  // the option is left
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(finishes, 0);
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryDialog, AChangedLineShowsItsBoxesAndIsRewrittenInPlace) {
  std::string per_box, boxes, grid;
  kit::ScriptedUser user;
  open_note(user)
      .press("&Modificar")
      .see("TORNILLO HEXAGONAL")
      .call(read_control(118, per_box))
      .call(read_control(119, boxes))
      .set(119, "6")
      .keys("{Tab}")
      .keys("{Enter}")
      .see("# Items: 2")
      .keys("{Esc}")
      .call(read_control(140, grid))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::alltrim_text(per_box), "12.00");
  EXPECT_EQ(xb::alltrim_text(boxes), "5");
  EXPECT_NE(grid.find("A001"), std::string::npos) << grid;
  EXPECT_NE(grid.find("| 12.00 | 6 | 72.00"), std::string::npos) << grid;
  EXPECT_EQ(grid.find("60.00"), std::string::npos) << grid;
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryDialog, AnnullingAsksForTheNoteAndLeavesOnlyTheAnnulledLine) {
  std::string grid;
  kit::ScriptedUser user;
  open_note(user).set(124, "S").see("# Items: 1").call(read_control(140, grid)).press("&Terminar");
  user.on("ALERT").see("Seguro desea anular Remisión ?").press("Si");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_NE(grid.find("ANULADA"), std::string::npos) << grid;
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

// ACCBTN3REM by name, as a key handler would call it: the line is given
// up and the grid takes the focus.
TEST_F(DeliveryDialog, AccBtn3RemGivesUpTheLineBeingTyped) {
  std::string item;
  kit::ScriptedUser user;
  open_note(user)
      .press("&Incluír")
      .set(113, "A001")
      .keys("{Tab}")
      .call([](kit::WindowView&) { xb::call_function("ACCBTN3REM"); })
      .see("# Items: 2")
      .expect_focus(140)
      .call(read_control(113, item))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::alltrim_text(item), "");
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryDialog, TerminarClosesOnlyWhenTheFinishSaysSo) {
  finish_answer = false;
  kit::ScriptedUser user;
  open_note(user).press("&Terminar").expect_focus(140).call([this](kit::WindowView&) { finish_answer = true; })
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(finishes, 2);
}

}  // namespace
