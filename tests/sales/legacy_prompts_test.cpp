// The text-mode print question, the payment row removal and the arrow keys
// of a comment line, called by name as the old screens' scripts do.
#include <gtest/gtest.h>

#include <string>

#include "accounting/cents.h"
#include "kit/dialog.h"
#include "kit/scripted_user.h"
#include "sales/legacy_prompts.h"
#include "sales/payment_form.h"
#include "sales/sale_document.h"
#include "ui/print_formats.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

class LegacyPrompts : public salestest::SaleDocumentTest {
 protected:
  // One format listed, so that the format choice has something to take.
  void list_one_format() {
    dbf::WorkAreas& w = dbf::workareas();
    dbf::WorkArea& l = *w.area(ui::open_format_list());
    ASSERT_TRUE(l.append_blank(false));
    l.put(l.field_index("NOMBRE"), Value::str("FACN"));
    l.commit();
    w.close(l.number());
  }
  std::string clipboard() { return xb::var_text("CLIPBOARD"); }
  accounting::Cents cents_of(const char* var) { return accounting::to_cents(xb::get_var(var)).value_or(-1); }
};

TEST_F(LegacyPrompts, ThePrintQuestionLeavesTheBlockOnlyWhenAnsweredYes) {
  list_one_format();
  const struct {
    const char* routine;
    const char* letter;
    const char* question;
    const char* answer;
    bool format_choice;
  } cases[] = {
      {"IMP_FAC", "A", "¿ Desea imprimir la rem. de mercan. ?", "Si", true},
      {"IMP_FAC", "p", "¿ Desea imprimir el pedido ?", "Si", true},
      {"IMP_FAC", "C", "¿ Desea imprimir la compra ?", "No", false},
      {"IMP_FAC", "F", "¿ Desea imprimir la factura ?", "Si", true},
      {"IMP_FACPV", "F", "¿ Desea imprimir la factura ?", "Si", false},
      {"IMP_FACPV", "A", "¿ Desea imprimir la rem. de mercan. ?", "No", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + " " + c.letter + " " + c.answer);
    xb::declare_public("CLIPBOARD", Value::str("\xDB"), true);  // left by an earlier document
    kit::ScriptedUser user;
    user.on_title("Atención...").see(c.question).press(c.answer);
    if (c.format_choice) user.on("BROWSEFRM").see("FACN").press("Continuar");
    const bool yes = std::string(c.answer) == "Si";
    EXPECT_EQ(xb::call_function(c.routine, {Value::str(c.letter)}).l(), yes);
    EXPECT_EQ(clipboard(), yes ? "\xDB" : "");
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST_F(LegacyPrompts, RemovingAPaymentRowResumsThePaidTotalAndTheAmountStillDue) {
  const std::string path = sales::payment_scratch_path();
  dbf::Table::create(path, dbf::Table::open(folder.file("PRUEBA/ZQPDTABF.DBF"), true, true)->fields());
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& rows = w.open(path, sales::kPaymentRowsAlias, {true, false, false});
  for (const auto& [kind, amount] : {std::pair{"EF", 500.10}, {"CH", 300.25}, {"TC", 99.99}}) {
    ASSERT_TRUE(rows.append_blank(false));
    rows.put(rows.field_index("TIPO_DOC"), Value::str(kind));
    rows.put(rows.field_index("VALOR_PAGO"), Value::num(amount, 16, 2));
  }
  rows.commit();
  xb::declare_public("XPAGADO", Value::num(900.34, 16, 2), true);
  xb::declare_public("XPOR_PAGAR", Value::num(100, 16, 2), true);
  const struct {
    uint32_t row;
    accounting::Cents paid, still_due;
    uint32_t rows_left;
  } cases[] = {{2, 60009, 40025, 2}, {1, 9999, 90035, 1}, {1, 0, 100034, 0}};
  for (const auto& c : cases) {
    rows.go_to(c.row);
    EXPECT_TRUE(xb::call_function("SUMELIM", {}).l());
    EXPECT_EQ(cents_of("XPAGADO"), c.paid);
    EXPECT_EQ(cents_of("XPOR_PAGAR"), c.still_due);
    EXPECT_EQ(rows.record_count(), c.rows_left);
  }
  // Nothing left to remove: nothing changes.
  EXPECT_FALSE(sales::SUMELIM());
  EXPECT_EQ(cents_of("XPOR_PAGAR"), 100034);
  w.close(rows.number());
  EXPECT_FALSE(sales::SUMELIM());  // the rows not open
}

TEST_F(LegacyPrompts, TheArrowKeysOfACommentLine) {
  const struct {
    const char* routine;
    int field, goes_to;
  } cases[] = {{"UP_COMMENT", 20, 14}, {"UP_COMMENT", 15, 14}, {"DO_COMMENT", 20, 21}, {"DO_COMMENT", 14, 15}};
  for (const auto& c : cases)
    EXPECT_EQ(xb::call_function(c.routine, {Value::integer(c.field)}).n(), c.goes_to) << c.routine << " " << c.field;
}

// Bound by name to the arrow keys as the old line screen binds them, the
// two routines move the focus of a screen's reader: Up on a comment line
// goes back to the 14th field, Down to the next one.
TEST_F(LegacyPrompts, BoundToTheArrowKeysTheyMoveTheScreensFocus) {
  xb::SetKeyGuard keys;
  xb::eval("SETKEY(5, {|p, l, v| UP_COMMENT(p, l, v)})");
  xb::eval("SETKEY(24, {|p, l, v| DO_COMMENT(p, l, v)})");
  // Fields 1 to 20, ids 101 to 120.
  kit::Dialog dlg("LINEAS", "Renglones");
  for (int n = 1; n <= 20; ++n) {
    const std::string var = "MCAMPO" + std::to_string(n);
    xb::declare_private(var, Value::str(std::string(4, ' ')));
    dlg.get(100 + n, kit::bind_var(var)).place(10 + (n - 1) / 10 * 200, 10 + (n - 1) % 10 * 30, 180, 24);
  }
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).place(10, 320, 95, 28);
  kit::ScriptedUser user;
  user.on("LINEAS")
      .focus(118)
      .keys("{Up}")
      .expect_focus(114)
      .keys("{Down}{Down}")
      .expect_focus(116)
      .press("Aceptar");
  EXPECT_EQ(dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
