// The text screen's window under the scripted user: a scenario names it
// "PANTALLA", reads its rows, pictures it and checks that nothing written
// on it was cut at its edges; keys typed at it reach the routine waiting
// for one, and it never becomes the innermost window.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/focused_field.h"
#include "kit/keyboard.h"
#include "kit/layout_check.h"
#include "kit/scripted_user.h"
#include "kit/text_screen.h"
#include "xbase/memvars.h"

namespace {

const kit::TextColor kBlue = kit::parse_text_color("W+/B");

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

TEST(TextScreenWindow, AScenarioReadsPicturesAndChecksTheScreen) {
  const std::string png = (std::filesystem::path(ZQ_BINARY_DIR) / "pantalla_prueba.png").string();
  std::filesystem::remove(png);
  const struct {
    const char* name;
    int row, col;
    const char* text;
    const char* fault;  // the text a layout fault names; "" none
  } cases[] = {
      {"inside", 2, 2, "Cliente: 00012  CLIENTE DE PRUEBA", ""},
      {"past the right edge", 4, 70, "DIRECCION MUY LARGA", "DIRECCION MUY LARGA"},
      {"below the last row", 25, 0, "Teléfonos", "Teléfonos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::TextScreen& s = kit::text_screen();
    s.clear();
    s.write_text(1, 2, "Datos del cliente", kBlue);
    s.write_text(c.row, c.col, c.text, kBlue);
    std::vector<std::string> faults;
    kit::ScriptedUser user;
    user.on("PANTALLA")
        .see("Datos del cliente")
        .png(png)
        .call([&](kit::WindowView& w) { faults = kit::layout_faults(w); })
        .keys("{Enter}");
    s.show();
    // The routine that showed it waits for a key; the scenario's key ends the wait.
    EXPECT_EQ(kit::wait_key(), kit::K_ENTER);
    EXPECT_TRUE(user.done()) << user.report();
    if (*c.fault) {
      EXPECT_EQ(faults.size(), 1u) << joined(faults);
      EXPECT_NE(joined(faults).find(c.fault), std::string::npos) << joined(faults);
    } else {
      EXPECT_TRUE(faults.empty()) << joined(faults);
    }
    const QImage picture(QString::fromStdString(png));
    EXPECT_FALSE(picture.isNull());
    std::filesystem::remove(png);
  }
}

TEST(TextScreenWindow, TheScreenNeverBecomesTheInnermostWindow) {
  // Shown while a dialog is open (a routine of the dialog draws on it), the
  // screen leaves the dialog's entry fields to the lookups and the
  // dialog's own steps to the scenario.
  xb::declare_private("MNOMBRE", xb::Value::str(std::string(10, ' ')));
  int focused = -1;
  kit::ScriptedUser user;
  user.on("CLIENTE")
      .focus(102)
      .call([&](kit::WindowView&) {
        kit::text_screen().write_text(0, 0, "Cliente", kBlue);
        kit::text_screen().show();
        focused = kit::focused_field().id;
      })
      .set(102, "ANA")
      .press("Aceptar");
  kit::Dialog dlg("CLIENTE", "Datos del cliente");
  dlg.get(102, kit::bind_var("MNOMBRE"));
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); });
  EXPECT_EQ(dlg.activate(), 1);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(focused, 102);
  EXPECT_EQ(xb::get_var("MNOMBRE").s().substr(0, 3), "ANA");
}

}  // namespace
