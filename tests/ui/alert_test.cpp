// ALERT and ALERTCOURR through the real dialog and the scripted user.
#include <gtest/gtest.h>

#include "kit/app.h"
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

// The program's questions show whole: text, buttons and title, no box to
// scroll (the layout check flags each of those).
TEST_F(AlertTest, EveryQuestionFitsItsBox) {
  const struct {
    const char* message;
    std::vector<std::string> buttons;
    const char* title;
  } cases[] = {
      {"¿Desea terminar su sesión?", {"   &Sí   ", "   &No   "}, "Seleccione su opción"},
      {"¿ Desea trabajar con otro comprobante ?", {"  &Si  ", "  &No  "}, "Atención......"},
      {"Movimiento ya existe", {"&Modificar", "&Eliminar"}, "Atención....."},
      {"Desea eliminar registro ?", {"  &Si  ", "  &No  "}, "Atención....."},
      {"Ha efectuado modificaciones al Sistema de Seguridad de Usuarios.\r\nPara que éstas sean efectivas "
       "debe grabarlas y luego,\r\nreiniciar su programa Torvinella Vandremoor.",
       {"  &Grabar  ", " &Cancelar "}, "Atención....."},
      {"No puede Obtener un Archivo Abierto en este Momento.\r\n/home/contabilidad/empresas/PRUEBA/ZQDAACON.01",
       {" Reintentar ", " Cancelar "}, "Atención..."},
      {"Una pregunta corta", {"&Aceptar"}, "Terminación del procesamiento de los asientos del periodo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    kit::ScriptedUser user;
    user.on("ALERT").see(c.title).check_layout().keys("{Esc}");
    ui::AlertOptions o;
    o.message = c.message;
    o.buttons = c.buttons;
    o.title = c.title;
    EXPECT_EQ(ui::ALERT(o), 0);
    EXPECT_TRUE(user.done()) << user.report();
  }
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

  // A line wider than the box wraps instead of scrolling: at blanks, and
  // a word longer than the box where it must.
  struct WrapCase {
    std::string message;
    size_t min_lines;
  } wraps[] = {
      {std::string(300, 'W'), 3},
      {"No puede Obtener un Archivo Abierto en este Momento. El archivo PRUEBA/ZQDAACON.01 "
       "lo tiene otra terminal, espere a que lo cierre o pida que salga de la opción.",
       2},
  };
  for (const auto& c : wraps) {
    SCOPED_TRACE(c.message);
    ui::AlertOptions wide;
    wide.message = c.message;
    const ui::AlertLayout w = ui::alert_layout(wide, false);
    EXPECT_GE(w.lines.size(), c.min_lines);
    EXPECT_FALSE(w.h_scroll || w.v_scroll);
    EXPECT_LE(w.text_w, 500);
    std::string joined;
    for (const auto& line : w.lines) {
      EXPECT_LE(kit::text_width(line, "Ms Sans Serif", 12), 490) << line;
      EXPECT_FALSE(line.starts_with(" ") || line.ends_with(" ")) << line;
      joined += line;
    }
    std::string unspaced = c.message;
    std::erase(unspaced, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, unspaced) << "nothing is lost in the wrapping";
  }
  // The fixed-pitch box keeps its columns: a wide line scrolls sideways.
  ui::AlertOptions columns;
  columns.message = std::string(200, 'W');
  EXPECT_TRUE(ui::alert_layout(columns, true).h_scroll);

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
