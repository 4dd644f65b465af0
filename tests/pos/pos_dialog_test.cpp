// The counter ticket dialog on the sample company: it opens on the date
// with the terminal's warehouse, price level and VAT mode, a code and a
// quantity typed make a line whose total shows at once, and "Terminar"
// hands over to the finish, which decides whether the ticket ends. The
// finish is a stand-in here: the dialog reaches it by name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/test_png.h"
#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "kit/window_view.h"
#include "pos/code_entry.h"
#include "pos/pos_dialog.h"
#include "pos/pos_lines.h"
#include "runner/tpublic.h"
#include "sales/delivery_folder.h"
#include "sales/line_totals.h"
#include "sales/work_lines_fixture.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using salestest::StandIn;
using xb::Value;

class TicketDialog : public salestest::WorkLinesTest {
 protected:
  void SetUp() override {
    WorkLinesTest::SetUp();
    runner::create_public_container("OAPOS")->add("lIntervSup", Value::logical(false));
    runner::create_public_container("ORECUP")->add("lRecup", Value::logical(false));
    runner::public_container("ORECUP")->add("lHayFRec", Value::logical(false));
    for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
             {"LPARMBDPOS", Value::str("01")}, {"LPARMTPIVP", Value::str("1")}, {"LPARMPRBSP", Value::str("B")},
             {"LPARMCCCJP", Value::str("1.1.05.05")}, {"LPARMLIMLB", Value::num(2)}, {"LPARMLIMPS", Value::num(2)},
             // No drawer, display nor scale: the peripheral check lets the ticket open.
             {"LPARMLIMCJ", Value::num(2)}, {"LPARMLIMDS", Value::num(2)}, {"LPARMLIMBZ", Value::num(2)},
             {"LPARMEDPRP", Value::logical(false)}, {"LPARMPASLI", Value::logical(false)},
             {"LPARMACBTP", Value::logical(true)}, {"LPARMINPOS", Value::logical(true)},
             {"NVECESLOOP", Value::num(2)}, {"MODIFICA", Value::logical(false)}, {"LCANCTODO", Value::logical(false)},
             {"PEDIDO", Value::logical(false)}, {"CLAVPASS", Value::num(37)}, {"MEN1", Value::str("Seleccione su opción")},
             {"G_FECHA", Value::date(xb::text_to_day("15-01-2026"))}, {"XNUMERO", Value::str("00000007")},
             {"XCCONT_VND", Value::str("4.1.35.05")}, {"XCAJRO", Value::str("00013")}}) {
      xb::declare_public(name, v, true);
      declared_.push_back(name);
    }
    xb::eval("PUBLIC _VALMES := {|d| VALTYPE(d) == 'D' .AND. MONTH(d) == 1}");
    dbf::workareas().close_all();
  }

  bool run() {
    bool leave = false;
    pos::DLGASTPOS(leave);
    return leave;
  }

  int finishes = 0;
  bool finish_answer = true;
  StandIn finish_{"ZQPTVFAC", [this](xb::Args&) {
                    ++finishes;
                    // What the finish sees of the dialog: its totals.
                    seen_total = xb::var_number("NSUMGTOT");
                    return Value::logical(finish_answer);
                  }};
  double seen_total = -1;

  // The supervisor's answers by approval code; unlisted codes are refused.
  std::map<std::string, bool> answers;
  std::vector<std::string> asked;
  StandIn supervisor_{"LGETPASSUPP", [this](xb::Args& a) {
                        const std::string code = xb::arg(a, 0).s();
                        asked.push_back(code);
                        const auto it = answers.find(code);
                        return Value::logical(it != answers.end() && it->second);
                      }};

  static double work_lines_count() { return sales::work_lines() ? sales::count_work_lines() : 0; }
};

std::function<void(kit::WindowView&)> read_control(int id, std::string& into) {
  return [id, &into](kit::WindowView& v) {
    for (const kit::ControlView& c : v.controls())
      if (c.id == id) into = c.kind == "say" ? c.text : c.value;
  };
}

TEST_F(TicketDialog, ACodeAndAQuantityMakeALineWhoseTotalShowsAndTheLayoutHolds) {
  std::string grid, total;
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .see("Factura de Venta POS")
      .see("PREC.TOTAL")
      .png(commontest::png_path("DLG_POS.png"))
      .check_layout()
      // A ticket after the option's first: the header is taken over.
      .expect_focus(113)
      .set(113, "A001")
      .keys("{Enter}")
      .set(116, "2")
      .keys("{Enter}")
      .see("# Items: 1")
      .expect_focus(113)
      .call(read_control(140, grid))
      .call(read_control(157, total))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(finishes, 1);
  EXPECT_NE(grid.find("A001"), std::string::npos) << grid;
  // Two of A001 at its price of level B, class A at 19 %.
  EXPECT_GT(seen_total, 0);
  EXPECT_EQ(xb::alltrim_text(total), xb::alltrim_text(xb::call_function("TRANSFORM", {Value::num(seen_total), Value::str("99,999,999,999.99")}).s()));
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// RETOMAPOS starts the next ticket in the open dialog: no lines, no
// totals, and the next number of the terminal's counter instead of the
// last ticket's.
TEST_F(TicketDialog, RetakingTheDialogForANewTicketEmptiesItAndProposesTheNextNumber) {
  std::string items_before, items_after;
  double lines_after = -1, total_after = -1;
  std::string number_after;
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .expect_focus(113)
      .set(113, "A001")
      .keys("{Enter}")
      .set(116, "1")
      .keys("{Enter}")
      .see("# Items: 1")
      .call(read_control(170, items_before))
      .call([&](kit::WindowView&) {
        xb::call_function("RETOMAPOS");
        lines_after = work_lines_count();
        total_after = xb::var_number("NSUMGTOT");
        number_after = xb::var_text("XNUMERO");
      })
      .call(read_control(170, items_after))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(items_before, "# Items: 1");
  EXPECT_EQ(items_after, "# Items: 0");
  EXPECT_EQ(lines_after, 0);
  EXPECT_EQ(total_after, 0);
  EXPECT_NE(number_after, "00000007");
  EXPECT_EQ(number_after.substr(0, 1), "P") << number_after;
}

// The scanner's reader hands codes to the open dialog: a code that is no
// item leaves the field empty (no question: reading goes on), an item's
// code takes the default quantity and saves the line at once, unless the
// cashier switched to typing by hand.
TEST_F(TicketDialog, AScannedItemIsSavedWithQuantityOneAndAnUnknownCodeIsDropped) {
  runner::create_public_container("OAP99")->add("lVKF11", Value::logical(false));
  bool unknown_taken = true, item_taken = false, entry_while_open = false;
  std::string code_after_unknown = "?", lines_after_item;
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .expect_focus(113)
      .call([&](kit::WindowView&) {
        pos::CodeEntry* entry = pos::code_entry();
        entry_while_open = entry != nullptr && entry->code_focused();
        if (!entry) return;
        unknown_taken = entry->put_code("7701234567890");
        code_after_unknown = xb::alltrim_text(xb::var_text("XNO_PARTE"));
        item_taken = entry->put_code("A001");
        if (item_taken) entry->to_quantity(true);
      })
      .call(read_control(170, lines_after_item))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(entry_while_open);
  EXPECT_FALSE(unknown_taken);
  EXPECT_EQ(code_after_unknown, "");
  EXPECT_TRUE(item_taken);
  EXPECT_EQ(lines_after_item, "# Items: 1");
  EXPECT_EQ(pos::code_entry(), nullptr);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The option's first ticket starts on the date; leaving it opens the
// sales account, and the shown-only fields (number, kind, warehouse,
// level, VAT mode) never take the focus.
TEST_F(TicketDialog, TheFirstTicketStartsOnTheDateAndLeavingItGoesToTheSalesAccount) {
  xb::set_var("NVECESLOOP", Value::num(1));
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .expect_focus(103)
      .keys("{Enter}")
      .see("Factura de Venta POS")
      .expect_focus(104)
      .keys("{ShTab}")
      .expect_focus(103)
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(finishes, 1);
}

// The finish comes back while an approval it asked was refused (it asks
// for itself again); an approved retake gives the ticket back to the
// lines; the next "Terminar" may end it.
TEST_F(TicketDialog, ARefusedRetakeShowsTheFinishAgainAndAnApprovedOneGoesBackToTheLines) {
  int calls = 0;
  StandIn finish{"ZQPTVFAC", [&calls](xb::Args&) {
                   ++calls;
                   if (calls == 1) xb::set_var("LNUEVOLOOP", Value::logical(true));  // "05" refused
                   return Value::logical(calls == 3);
                 }};
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .set(113, "A001")
      .keys("{Enter}")
      .set(116, "1")
      .keys("{Enter}")
      .see("# Items: 1")
      .press("&Terminar")
      .see("# Items: 1")
      .expect_focus(113)
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The sales account and cashier checked on the first ticket go into the
// counter's own customer "00000", and only they: its discount, zone,
// collector and warehouse stay as they were (the finish takes the discount
// from it).
TEST_F(TicketDialog, TheCheckedCashierReachesTheCountersCustomerWithoutTouchingItsOtherData) {
  xb::set_var("NVECESLOOP", Value::num(1));
  xb::set_var("XCCONT_VND", Value::str("5.1.05.18"));
  xb::set_var("XCAJRO", Value::str("00014"));
  xb::declare_public("CTA_APLICA", Value::str("C"), true);
  xb::declare_public("DPTO_APLICA", Value::str("V"), true);
  declared_.insert(declared_.end(), {"CTA_APLICA", "DPTO_APLICA"});
  const char* kDirectory = "PRUEBA/ZQDIR.DBF";  // record 1 is "00000"
  put_number(kDirectory, 1, "DESCUENTO", 5);
  put_text(kDirectory, 1, "ZONA", "Z1");
  put_text(kDirectory, 1, "COBR_PAGA", "00013");
  put_text(kDirectory, 1, "AUTORIZA", "03");
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .keys("{Enter}")
      .see("Factura de Venta POS")
      .expect_focus(104)
      .keys("{Tab}")
      .see("Factura de Venta POS")
      .expect_focus(105)
      .keys("{Tab}")
      .see("VENDEDOR DE PRUEBA")
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& d = W.open(folder.file(kDirectory), "LEERDIR", {true});
  d.go_to(1);
  auto text = [&d](const char* f) { return xb::alltrim_text(d.get(d.field_index(f)).s()); };
  EXPECT_EQ(text("CLAVE"), "00000");
  EXPECT_DOUBLE_EQ(d.get(d.field_index("DESCUENTO")).n(), 5);
  EXPECT_EQ(text("ZONA"), "Z1");
  EXPECT_EQ(text("COBR_PAGA"), "00013");
  EXPECT_EQ(text("AUTORIZA"), "03");
  EXPECT_EQ(text("CTA_VENCOM"), "5.1.05.18");
  EXPECT_EQ(text("VEND_COMP"), "00014");
  W.close(d.number());
  // The terminal's record keeps them with the warehouse for its next ticket.
  dbf::WorkArea& t = W.open(folder.file("PRUEBA/zqcnttrm.dbf"), "LEERTRM", {true});
  ASSERT_EQ(t.record_count(), 1u);
  t.go_to(1);
  auto field = [&t](const char* f) { return xb::alltrim_text(t.get(t.field_index(f)).s()); };
  EXPECT_EQ(field("CCONT_VND"), "5.1.05.18");
  EXPECT_EQ(field("CAJRO"), "00014");
  EXPECT_EQ(field("BOD"), "01");
  W.close(t.number());
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A pending ticket changed with approval: the option's loop left its
// pending lines open, and the dialog copies them into the work table with
// the amounts the counter types: in VAT mode "3" raised back by their VAT.
TEST_F(TicketDialog, AChangedTicketsLinesComeBackWithTheirVatInMode3) {
  xb::set_var("LPARMTPIVP", Value::str("3"));
  xb::set_var("IVA_B", Value::num(16));
  for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{
           {"MODIFICA", Value::logical(true)}, {"VTIPO", Value::str("FE")}, {"VNUMERO", Value::str("P0000001")},
           {"XTIPO", Value::str("FE")}, {"XNUMERO", Value::str("P0000001")}}) {
    xb::declare_public(name, v, true);
    declared_.push_back(name);
  }
  // The picker chose the ticket for a change (approval "07").
  StandIn picker{"ZQENCPOS", [](xb::Args&) { return Value::logical(false); }};
  ASSERT_TRUE(common::ZQABRE());
  pending({{"A001", 1, 10000, 0, "B", 0, false, "FE", "P0000001"}});
  std::string total, base;
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .see("# Items: 1")
      .call(read_control(157, total))
      .call(read_control(155, base))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::alltrim_text(total), "11,600.00");
  EXPECT_EQ(xb::alltrim_text(base), "10,000.00");
  EXPECT_DOUBLE_EQ(seen_total, 11600);
}

// On a terminal whose counter may change prices, a price other than the
// item's needs the supervisor: refused, the item's price is back in the
// field and no line is saved; the item's own price then saves the line.
TEST_F(TicketDialog, ARefusedPriceChangeRestoresTheItemsPriceAndSavesNoLine) {
  xb::set_var("LPARMEDPRP", Value::logical(true));
  std::string price_after_refusal, lines_after_refusal, lines_at_end;
  kit::ScriptedUser user;
  user.on("DLG_POS")
      .expect_focus(113)
      .set(113, "A001")
      .keys("{Enter}")
      .set(116, "1")
      .keys("{Enter}")
      .expect_focus(117)
      .set(117, "1")
      .keys("{Enter}")
      .expect_focus(117)
      .call(read_control(117, price_after_refusal))
      .call(read_control(170, lines_after_refusal))
      .keys("{Enter}")
      .call(read_control(170, lines_at_end))
      .press("&Terminar");
  EXPECT_FALSE(run());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(asked, std::vector<std::string>{"09"});
  EXPECT_NE(xb::alltrim_text(price_after_refusal), "1.00");
  EXPECT_NE(xb::alltrim_text(price_after_refusal), "0.00");
  EXPECT_EQ(lines_after_refusal, "# Items: 0");
  EXPECT_EQ(lines_at_end, "# Items: 1");
  EXPECT_FALSE(runner::public_container("OAPOS")->get("lIntervSup").l());
}

}  // namespace
