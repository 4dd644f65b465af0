// A frame whose menus the program paints: the look measures and paints every
// item, an opened pop-up shows its first enabled item selected, and the
// frame's picture includes the open pop-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "kit/frame.h"
#include "kit/menu_look.h"
#include "kit/painter.h"
#include "kit/scripted_user.h"

namespace {

// Records, by item text, each item that passes through a hook; sets collapse repeats from
// repainting.
class CountingLook : public kit::MenuLook {
 public:
  std::set<std::string> measured, painted, selected, disabled;
  bool saw_bar = false, saw_separator = false;
  // Width is left as given; bar items keep their height, separators get 6 and other items 22.
  void measure(const kit::MenuItemState& item, int&, int& h) override {
    measured.insert(item.text);
    if (!item.bar) h = item.separator ? 6 : 22;
  }
  void paint(kit::Painter& p, const kit::MenuItemState& item) override {
    painted.insert(item.text);
    if (item.selected) selected.insert(item.text);
    if (!item.enabled) disabled.insert(item.text);
    // Once set, these flags stay true for the rest of the run.
    saw_bar = saw_bar || item.bar;
    saw_separator = saw_separator || item.separator;
    p.fill(item.x, item.y, item.w, item.h, kit::rgb(250, 250, 250));
    p.text(item.x + 26, item.y + 4, item.text, kit::rgb(0, 0, 0));
  }
  kit::Color background() const override { return kit::rgb(255, 255, 255); }
};

TEST(MenuLook, TheProgramMeasuresAndPaintsTheMenus) {
  kit::Frame frame("Contabilidad");
  kit::Menu file = frame.menu_bar().popup("&Archivo");
  file.item("&Cerrar período", [] {}).enable(false);
  file.item("&Informes\tCtrl+I", [] {});
  file.separator();
  file.item("&Salir", [&] { frame.close(); });
  // Shared ownership lets the test read the counts after the frame has run.
  auto look = std::make_shared<CountingLook>();
  frame.set_menu_look(look);
  const std::string png = std::string(ZQ_BINARY_DIR) + "/kit_menu_look.png";
  // Removing any old file first makes the exists check prove this run wrote it.
  std::filesystem::remove(png);
  bool opened = false;
  kit::ScriptedUser user;
  // Open Archivo, take the picture while the pop-up is open, then choose Salir, which closes the
  // frame and ends run().
  user.on("MAIN")
      .call([&](kit::WindowView&) { opened = frame.open_menu("Archivo"); })
      .png(png)
      .menu("Archivo/Salir");
  frame.run();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(opened);
  // An unknown menu name returns false instead of opening anything.
  EXPECT_FALSE(frame.open_menu("Nada"));
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(look->saw_bar);
  EXPECT_TRUE(look->saw_separator);
  EXPECT_TRUE(look->painted.count("&Informes\tCtrl+I"));
  // Disabled items still go through paint with enabled false.
  EXPECT_TRUE(look->disabled.count("&Cerrar período"));
  // The first enabled item is the highlighted one.
  EXPECT_TRUE(look->selected.count("&Informes\tCtrl+I"));
  EXPECT_FALSE(look->selected.count("&Cerrar período"));
}

TEST(MenuLook, ButtonBarTextAndBackground) {
  kit::Frame frame("Contabilidad");
  frame.set_background("no-existe.bmp");
  frame.set_bar_text("EMPRESA\n[ 05 ]", kit::rgb(0, 0, 118), kit::rgb(245, 245, 245));
  // The bar text comes back exactly as given, newline included.
  EXPECT_EQ(frame.bar_text(), "EMPRESA\n[ 05 ]");
}

}  // namespace
