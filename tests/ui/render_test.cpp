// Renders the alert, a progress box and the calendar to PNG files in the
// build folder (ui_png/) for review.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/keyboard.h"
#include "kit/scripted_user.h"
#include "ui/alert.h"
#include "ui/boxes.h"
#include "ui/calendar.h"
#include "ui/pick_list.h"
#include "ui/progress.h"
#include "ui_test_support.h"

namespace {

// A file counts as written when std::filesystem::file_size reports more than 500 bytes; the
// error_code overload keeps a missing file from throwing.
bool written(const std::string& file) {
  std::error_code ec;
  return std::filesystem::file_size(file, ec) > 500;
}

TEST(Render, AlertWithAccents) {
  kit::clear_keys();
  const std::string file = uitest::png_path("alerta.png");
  kit::ScriptedUser user;
  // The scripted user saves the alert as a PNG and then answers No; ALERT returns the chosen
  // button's position, so No, the second button, gives 2.
  user.on("ALERT").png(file).press("No");
  ui::AlertOptions o;
  o.message = "¿Desea cerrar el período contable de diciembre?;Esta acción no se puede deshacer: "
              "los comprobantes quedarán bloqueados.";
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención......";
  o.default_button = 2;
  EXPECT_EQ(ui::ALERT(o), 2);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(written(file));
}

TEST(Render, ProgressBoxHalfWay) {
  const std::string file = uitest::png_path("progreso.png");
  kit::ScriptedUser user;  // the box closes itself: nothing to answer
  // No window is scripted here: MSGMETER runs the lambda while the box is open, so the lambda
  // itself sets the meter and the text, saves the PNG and returns nil.
  ui::MSGMETER(
      [&](ui::ProgressBox& box) {
        box.meter->Set(6);
        box.text.set_text("Actualizando saldos de cuentas: 1105 Caja general");
        box.dialog.save_png(file);
        return xb::Value();
      },
      "Procesando...", "Por favor espere");
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(written(file));
}

TEST(Render, CalendarDialog) {
  const std::string file = uitest::png_path("calendario.png");
  kit::ScriptedUser user;
  user.on("CALEND2").png(file).press("Salir");
  ui::MICALENDAR();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(written(file));
}

TEST(Render, WaitingBoxesAndPickList) {
  // These boxes open without waiting for an answer, so each one is saved straight from its
  // returned handle and then closed; HACEDLGMET1 and FINDLGMET1 are only opened and closed.
  auto msg = ui::MIMENSAJ("Generando el balance de comprobación. Por favor espere...");
  EXPECT_TRUE(msg->dialog->save_png(uitest::png_path("mensaje.png")));
  msg->close();
  auto gau = ui::DLGMENGAU();
  EXPECT_TRUE(gau->dialog->save_png(uitest::png_path("procesando.png")));
  ui::close_processing_box();
  ui::HACEDLGMET1();
  ui::FINDLGMET1();

  ui::ArrayPickSource src({{xb::Value::str("1105"), xb::Value::str("Caja general")},
                           {xb::Value::str("1110"), xb::Value::str("Bancos: cuenta de ahorros Nº 12")},
                           {xb::Value::str("2408"), xb::Value::str("Impuesto sobre las ventas por pagar")}});
  kit::ScriptedUser user;
  user.on("BROWSAUX1").png(uitest::png_path("seleccion.png")).press("Cancelar");
  // BROWSAUX1 shows the three array rows under the two headings; the scripted user saves the list
  // as a PNG and cancels.
  ui::BROWSAUX1(src, xb::Value(), {"Cuenta", "Descripción"}, "cuenta contable");
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
