// The document counters dialog: every slot exists with its caption, the
// further invoice series take slots 1, 2 and from 23, and the next numbers
// are edited in the grid.
#include <gtest/gtest.h>

#include "accounting/counters_dialog.h"
#include "chart/chart_folder.h"
#include "common/test_png.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// Fixture helpers that read back, empty and seed the tables the counters dialog works on, each in
// an alias of its own that is closed again before returning.
class Counters : public charttest::ChartTest {
 protected:
  // One record of ZQDOCUM.DBF as the tests compare it: the TEXTO caption, the NUM_INI next number
  // with trailing blanks cut, and the USO_POS flag.
  struct Slot {
    std::string caption, number;
    bool pos = false;
  };
  // Collects every record from the top in table order, so index i of the result is slot i + 1 of
  // the dialog.
  std::vector<Slot> slots() {
    std::vector<Slot> s;
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDOCUM.DBF"), "LEERDOC", {true});
    for (w.go_top(); !w.eof(); w.skip(1))
      s.push_back({w.get(w.field_index("TEXTO")).s(), xb::rtrim_text(w.get(w.field_index("NUM_INI")).s()),
                   w.get(w.field_index("USO_POS")).l()});
    dbf::workareas().close(w.number());
    return s;
  }
  // Zaps ZQDOCUM.DBF so that the dialog finds no slots and has to build them itself.
  void empty_counters() {
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDOCUM.DBF"), "VACIAR", {true, false});
    w.zap();
    dbf::workareas().close(w.number());
  }
  // Creates MultiFac.dbf anew and appends one record per pair in the order given; fields 0 and 1
  // are written by position, so they must stay in the order TEXTO, USO_POS of the create call.
  void series(const std::vector<std::pair<const char*, bool>>& rows) {
    dbf::Table::create(folder.file("PRUEBA/MultiFac.dbf"), {{"TEXTO", 'C', 40, 0}, {"USO_POS", 'L', 1, 0}});
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/MultiFac.dbf"), "SERIES", {true});
    for (const auto& [text, pos] : rows) {
      EXPECT_TRUE(w.append_blank());
      w.put(0, Value::str(text));
      w.put(1, Value::logical(pos));
      w.commit();
    }
    dbf::workareas().close(w.number());
  }
};

// With the series publics left false, an emptied table is refilled with exactly the fixed
// captions, none of them a POS slot, and the number typed into the first row is stored in slot 1.
TEST_F(Counters, AnEmptyTableGetsTheTwentyTwoSlotsAndTheUserSetsANumber) {
  empty_counters();
  kit::ScriptedUser user;
  user.on("CONSECUTIVOS")
      .see("Consecutivos de Documentos")
      .see("FACTURA DE VENTA.............................")
      .edit_cell(101, 2, "00000100")
      .check_layout()
      .png(commontest::png_path("consecutivos.png"))
      .press("&Salir");
  accounting::CONSECUTIVOS();
  EXPECT_TRUE(user.done()) << user.report();
  const auto s = slots();
  ASSERT_EQ(s.size(), 22u);
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].caption, accounting::fixed_counter_captions()[i]) << i + 1;
    EXPECT_FALSE(s[i].pos);
  }
  EXPECT_EQ(s[0].caption, "FACTURA DE VENTA.............................");
  EXPECT_EQ(s[1].caption, "FACTURA PUNTO DE VENTA......(Hasta 7 dígitos)");
  EXPECT_EQ(s[0].number, "00000100");
}

// Runs on the shipped table: clearing the first slot's number keeps the script from finishing, and
// slot 1 still holds "00000001".
TEST_F(Counters, AnEmptyNextNumberIsRefused) {
  kit::ScriptedUser user;
  user.on("CONSECUTIVOS").edit_cell(101, 2, "").press("&Salir");
  accounting::CONSECUTIVOS();
  EXPECT_FALSE(user.done()) << "the grid refuses the empty number";
  EXPECT_EQ(slots()[0].number, "00000001");
}

// Non-POS series fill slot 1 and then slot 23, while POS series, shown with a "POS - " prefix,
// fill slot 2 and then slot 24; the four rows here therefore give 24 slots.
TEST_F(Counters, FurtherInvoiceSeriesTakeSlotsOneTwoAndFromTwentyThree) {
  series({{"SERIE NORTE", false}, {"CAJA 1", true}, {"SERIE SUR", false}, {"CAJA 2", true}});
  xb::declare_public("LPARMMLFAC", Value::logical(true), true);
  xb::declare_public("LPARMMLFAP", Value::logical(true), true);
  kit::ScriptedUser user;
  user.on("CONSECUTIVOS").see("SERIE NORTE").see("POS - CAJA 1").press("&Salir");
  accounting::CONSECUTIVOS();
  // The publics are reset before any assertion, so a failing ASSERT cannot return early and leave
  // them true for later tests.
  xb::declare_public("LPARMMLFAC", Value::logical(false), true);
  xb::declare_public("LPARMMLFAP", Value::logical(false), true);
  EXPECT_TRUE(user.done()) << user.report();
  const auto s = slots();
  ASSERT_EQ(s.size(), 24u);
  EXPECT_EQ(s[0].caption, accounting::counter_caption("SERIE NORTE"));
  EXPECT_EQ(s[1].caption, accounting::counter_caption("POS - CAJA 1"));
  EXPECT_TRUE(s[1].pos);
  EXPECT_EQ(s[22].caption, accounting::counter_caption("SERIE SUR"));
  EXPECT_FALSE(s[22].pos);
  EXPECT_EQ(s[23].caption, accounting::counter_caption("POS - CAJA 2"));
  EXPECT_TRUE(s[23].pos);
  // Slot 1 takes the series caption but keeps the number it already had.
  EXPECT_EQ(s[0].number, "00000001") << "the numbers already given stay";
  // Slots 3 to 22 keep their fixed captions; slot 20 is checked as an example.
  EXPECT_EQ(s[19].caption, accounting::fixed_counter_captions()[19]);
}

// With multi-origin invoicing on and MultiFac.dbf holding no rows, exactly one message is shown
// and it names the file.
TEST_F(Counters, MultiOriginInvoicingWithoutSeriesIsRefused) {
  series({});
  xb::declare_public("LPARMMLFAC", Value::logical(true), true);
  accounting::CONSECUTIVOS();
  xb::declare_public("LPARMMLFAC", Value::logical(false), true);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("Debe ingresar datos a la base \"MultiFac.dbf\""), std::string::npos) << messages()[0];
}

}  // namespace
