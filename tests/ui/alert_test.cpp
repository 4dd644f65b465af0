// ALERT and ALERTCOURR through the real dialog and the scripted user.
#include <gtest/gtest.h>

#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/alert.h"
#include "xbase/functions.h"

namespace {

xb::Value alert(xb::Args args) { return xb::call_function("ALERT", std::move(args)); }

xb::Value buttons(std::vector<std::string> captions) {
  std::vector<xb::Value> items;
  for (auto& c : captions) items.push_back(xb::Value::str(c));
  return xb::Value::array(std::move(items));
}

class AlertTest : public testing::Test {
 protected:
  void SetUp() override { kit::clear_keys(); }
};

TEST_F(AlertTest, WithoutArgumentsShowsTheDefaultsAndReturnsOne) {
  kit::ScriptedUser user;
  user.on("ALERT").see("Diálogo de Alerta").see("Atención...").expect_focus(1).press("Aceptar");
  EXPECT_EQ(alert({}).n(), 1);
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(AlertTest, ReturnsTheChosenButtonAndZeroOnEsc) {
  struct Case {
    std::string step;
    int expected;
  } cases[] = {{"Guardar", 1}, {"Descartar", 2}, {"Volver", 3}, {"{Esc}", 0}};
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    auto& e = user.on_title("Cierre del mes");
    if (c.step.starts_with("{")) e.keys(c.step);
    else e.press(c.step);
    const xb::Value r = alert({xb::Value::str("¿Qué desea hacer?"), buttons({"&Guardar", "&Descartar", "&Volver"}),
                               xb::Value::str("Cierre del mes")});
    EXPECT_EQ(r.n(), c.expected) << c.step;
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST_F(AlertTest, SemicolonsBreakLinesAndOemTextIsConverted) {
  kit::ScriptedUser user;
  // "Operaci\xA2n" is "Operación" in the DOS code page.
  user.on("ALERT").see("Operación terminada\nRevise el informe").press("Aceptar");
  alert({xb::Value::str("Operaci\xA2n terminada;Revise el informe")});
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(AlertTest, StuffedEnterAnswersWithTheDefaultButton) {
  kit::ScriptedUser user;  // no window expected: the keys answer it
  kit::stuff_key(kit::K_ENTER);
  EXPECT_EQ(alert({xb::Value::str("¿Continuar?"), buttons({"&Si", "&No"}), xb::Value(), xb::Value::integer(2)}).n(), 2);
  kit::stuff_key(kit::K_ENTER);
  // A default beyond the buttons focuses the first.
  EXPECT_EQ(alert({xb::Value::str("¿Continuar?"), buttons({"&Si", "&No"}), xb::Value(), xb::Value::integer(7)}).n(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(kit::take_key());
}

TEST_F(AlertTest, CourierVariantKeepsColumns) {
  kit::ScriptedUser user;
  user.on("ALERTCOURR").see("Cuenta   Saldo").keys("{Esc}");
  EXPECT_EQ(xb::call_function("ALERTCOURR", {xb::Value::str("  Cuenta   Saldo  ;1105     1.000")}).n(), 0);
  EXPECT_TRUE(user.done()) << user.report();
}

TEST(AlertLayout, LongTextsScrollWithinTheirLimits) {
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "Línea " + std::to_string(i + 1) + ";";
  ui::AlertOptions o;
  o.message = forty;
  const ui::AlertLayout sans = ui::alert_layout(o, false);
  EXPECT_TRUE(sans.v_scroll);
  EXPECT_EQ(sans.text_h, 400);
  const ui::AlertLayout courier = ui::alert_layout(o, true);
  EXPECT_TRUE(courier.v_scroll);
  EXPECT_EQ(courier.text_h, 500);

  ui::AlertOptions wide;
  wide.message = std::string(300, 'W');
  const ui::AlertLayout w = ui::alert_layout(wide, false);
  EXPECT_EQ(w.lines.size(), 2u);  // cut at 254 characters
  EXPECT_EQ(w.text_w, 500);
  EXPECT_TRUE(w.h_scroll);
  EXPECT_GE(w.text_h, 100);

  ui::AlertOptions small;
  small.message = "Hola";
  small.buttons = {"&Uno", "&Dos", "&Tres", "&Cuatro", "&Cinco", "&Seis"};
  const ui::AlertLayout s = ui::alert_layout(small, false);
  EXPECT_FALSE(s.v_scroll || s.h_scroll);
  EXPECT_EQ(s.button_y, std::max(s.text_h, 20) + 50);
  // Six buttons do not fit the text's width: the row widens the dialog.
  EXPECT_EQ(s.dialog_w, 6 * s.button_w + 8 * 7 + 10);
}

}  // namespace

namespace {

TEST(AlertScenario, AScenarioAnswersTheAlertAndTheTranscriptRecordsIt) {
  kit::clear_keys();
  kit::ScriptedUser user;
  std::string error;
  ASSERT_TRUE(user.load_scenario_text("window title \"Atención......\"\n"
                                      "  see \"¿Anular la factura?\"\n"
                                      "  press \"No\"\n",
                                      error))
      << error;
  ui::AlertOptions o;
  o.message = "¿Anular la factura?";
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención......";
  EXPECT_EQ(ui::ALERT(o), 2);
  EXPECT_TRUE(user.done()) << user.report();
  // The transcript is UTF-8.
  EXPECT_NE(user.transcript().find("window 1 \"ALERT\" title \"Atenci\xC3\xB3n......\""), std::string::npos)
      << user.transcript();
  EXPECT_NE(user.transcript().find("result 2"), std::string::npos);
}

}  // namespace
