// Grids and calendars through the scripted user.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/dialog.h"
#include "kit/painter.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace {

// Row order matters: pick_city returns the 1-based row chosen, so Cali is 3 and Barranquilla is 4.
const std::vector<std::vector<std::string>> kCities = {
    {"05001", "Medellín"}, {"11001", "Bogotá"}, {"76001", "Cali"}, {"08001", "Barranquilla"}};

// A pick list: Enter or "Seleccionar" chooses the current row.
int pick_city(kit::ScriptedUser* user_png_dir = nullptr) {
  (void)user_png_dir;
  kit::Dialog dlg("PICKCITY", "Seleccione una ciudad");
  int chosen = 0;
  kit::Grid grid = dlg.grid(10);
  // The source callback gets 1-based row and column, hence the -1s; row 3, column 2 reads
  // kCities[2][1], "Cali".
  grid.columns({"Código", "Ciudad"}, {70, 160})
      .source(static_cast<int>(kCities.size()),
              [](int row, int col) { return kCities[row - 1][col - 1]; })
      .colors(kit::rgb(0, 0, 0), kit::rgb(0, 228, 0), kit::rgb(255, 255, 255), kit::rgb(0, 0, 128))
      .on_activate([&] {
        // Activating the grid (Enter in the test) takes the same path as the Seleccionar button:
        // store the current row, end with 1.
        chosen = grid.current();
        dlg.end(1);
      });
  // Start on the first row so an immediate Enter or Seleccionar returns 1 rather than 0.
  grid.set_current(1);
  dlg.button(1, "&Seleccionar", [&] {
    chosen = grid.current();
    dlg.end(1);
  }).default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  // Only an end code of 1 returns the row; Cancelar and Esc (the cancel button) end with 0, so the
  // caller gets 0.
  return dlg.activate() == 1 ? chosen : 0;
}

TEST(Grid, PickListByTextAndByEnter) {
  kit::ScriptedUser user;
  // Each on("PICKCITY") script is used by one activation in order, so the three pick_city calls
  // below meet these three scripts in turn.
  user.on("PICKCITY").see("Código").set(10, "cali").press("Seleccionar");
  // Setting "4" must land on row 4 before Enter fires on_activate.
  user.on("PICKCITY").set(10, "4").keys("{Enter}");
  user.on("PICKCITY").keys("{Esc}");
  EXPECT_EQ(pick_city(), 3);
  EXPECT_EQ(pick_city(), 4);
  EXPECT_EQ(pick_city(), 0);
  EXPECT_TRUE(user.done()) << user.report();
}

TEST(Calendar, ClickingADayStoresItAndActivates) {
  xb::PrivateFrame frame("TEST");
  // MDIA lives in the private frame opened just above and goes away with it at the end of the
  // test.
  xb::declare_private("MDIA", xb::Value::date(xb::ymd_to_day(2026, 1, 10)));
  kit::ScriptedUser user;
  const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  // The date is typed day-month-year; setting it on calendar 120 must count as one activation, as
  // clicks == 1 checks below.
  user.on("CALEND").png((dir / "calendario.png").string()).set(120, "15-03-2026").press("Salir");
  kit::Dialog dlg("CALEND", "Calendario");
  int clicks = 0;
  kit::Calendar cal = dlg.calendar(120);
  dlg.say(105, "Fecha seleccionada:");
  cal.on_activate([&] { ++clicks; });
  dlg.get(121, kit::bind_var("MDIA"));  // shows the same variable
  dlg.button(200, "&Salir", [&] { dlg.end(0); });
  cal.refresh();
  dlg.calendar(120);  // declaring again returns the same control
  kit::Calendar bound = dlg.calendar(120);
  (void)bound;
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(clicks, 1);
  // Both the stored date and the month shown must follow the day that was set.
  EXPECT_EQ(cal.date(), xb::ymd_to_day(2026, 3, 15));
  EXPECT_EQ(cal.shown_month(), 3);
}

TEST(Paint, DialogBackgroundAndCanvasAreDrawnByTheCaller) {
  kit::Dialog dlg("PINTADO", "Fondo");
  int background = 0, canvas = 0;
  dlg.on_paint([&](kit::Painter& p) {
    ++background;
    // Paints 4-pixel stripes whose blue part falls with depth: at y = 80 it is 202 - 10 = 192.
    for (int y = 0; y < p.height(); y += 4) p.fill(0, y, p.width(), 4, kit::rgb(192, 192, 202 - y / 8));
  });
  dlg.canvas(1).on_paint([&](kit::Painter& p) {
    ++canvas;
    p.gradient(0, 0, p.width(), p.height(), kit::rgb(0, 0, 128), kit::rgb(0, 255, 255), true);
    p.set_font("Ms Sans Serif", 18, true);
    p.text(10, 10, "Año contable", kit::rgb(255, 255, 255));
  });
  dlg.say(2, "Bienvenido, señor usuario");
  const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  // Rendering to the file is what runs both paint callbacks, so the counters are checked only
  // after it.
  ASSERT_TRUE(dlg.save_png((dir / "pintado.png").string()));
  EXPECT_GT(background, 0);
  EXPECT_GT(canvas, 0);
}

}  // namespace
