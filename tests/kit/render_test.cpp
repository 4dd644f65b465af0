// Rendering kit windows to PNG files without a screen; the files land in
// the build folder (kit_png/) for review.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/scripted_user.h"
#include "xbase/memvars.h"

namespace {

std::string png_path(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// True when the image holds more than the background: text was drawn.
bool has_ink(const std::string& file) {
  QImage img(QString::fromStdString(file));
  if (img.isNull()) return false;
  const QRgb bg = img.pixel(img.width() / 2, 2);
  int other = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2)
      if (img.pixel(x, y) != bg) ++other;
  return other > 50;
}

TEST(Render, SampleDialogWithAccentsRendersWithoutAScreen) {
  xb::PrivateFrame frame("TEST");
  xb::declare_private("MNOMBRE", xb::Value::str("Ñandú Peñalosa       "));
  xb::declare_private("MSALDO", xb::Value::num(1234567.5, 12, 2));
  xb::declare_private("MFECHA", xb::Value::date(2461041));
  xb::declare_private("MACTIVO", xb::Value::logical(true));
  kit::Dialog dlg("MUESTRA", "Información del señor");
  dlg.say(101, "Razón social:");
  dlg.get(102, kit::bind_var("MNOMBRE"));
  dlg.say(103, "Saldo pendiente:");
  dlg.get(104, kit::bind_var("MSALDO")).picture("@E 9,999,999.99");
  dlg.say(105, "Fecha de expedición:");
  dlg.get(106, kit::bind_var("MFECHA"));
  dlg.check(107, "Cliente activo", kit::bind_var("MACTIVO"));
  dlg.radio(108, {"Contado", "Crédito a 30 días"});
  dlg.line(109);
  kit::Meter m = dlg.meter(110, 200);
  m.caption("Procesando").set(130);
  dlg.say(111, "Acción: ¿Está seguro? Sí, año, pingüino.").raised();
  dlg.button(1, "&Aceptar").default_button();
  dlg.button(2, "&Cancelar").cancel();
  const std::string file = png_path("muestra.png");
  ASSERT_TRUE(dlg.save_png(file));
  EXPECT_TRUE(has_ink(file));
}

TEST(Render, MessageBoxRendersThroughTheScriptedUser) {
  kit::ScriptedUser user;
  const std::string file = png_path("mensaje.png");
  user.on("MSGYESNO").png(file).press("No");
  EXPECT_FALSE(kit::msg_yes_no("¿Desea terminar su sesión?\nLos cambios no guardados se perderán.",
                               "Atención..."));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(has_ink(file));
}

TEST(Render, AGridsAmountColumnsSitAtTheirRightEdge) {
  // The same figure in a plain column and in an amount column, 150 pixels
  // each: the amount ends at its column's right edge, far from where the
  // plain one starts.
  kit::Dialog dlg("CIFRAS", "Cifras");
  dlg.default_size(360, 120);
  kit::Grid grid = dlg.grid(10);
  grid.columns({"", ""}, {150, 150}).source(1, [](int, int) { return std::string("1.00"); }).right_aligned({2});
  grid.place(4, 4, 340, 100);
  const std::string file = png_path("cifras.png");
  ASSERT_TRUE(dlg.save_png(file));
  QImage img(QString::fromStdString(file));
  ASSERT_FALSE(img.isNull());
  std::vector<int> ink;  // columns holding dark pixels
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (qGray(img.pixel(x, y)) < 60) {
        ink.push_back(x);
        break;
      }
  ASSERT_FALSE(ink.empty());
  // The second figure starts after the first one's gap.
  int second = -1;
  for (size_t i = 1; i < ink.size(); ++i)
    if (ink[i] - ink[i - 1] > 40) second = ink[i];
  ASSERT_GT(second, 0);
  const int text_width = second - ink.front() > 0 ? ink.back() - second : 0;
  EXPECT_GT(second - ink.front(), 150 + 150 - text_width - 20) << "left " << ink.front() << " right " << second;
}

}  // namespace
