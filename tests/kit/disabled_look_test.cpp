// A disabled entry field must look disabled (greyed background and text) so
// the user sees he cannot type in it, whatever the field went through
// before: the focus colour taken and given back, colours set by the program.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "kit/dialog.h"
#include "kit/input_hooks.h"
#include "kit/scripted_user.h"
#include "xbase/memvars.h"

namespace {

std::string png_path(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ZQ_BINARY_DIR) / "kit_png";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Right of the short text the fields hold: only background there.
QRgb background_of(const QImage& img, kit::Rect r) { return img.pixel(r.x + r.w * 3 / 5, r.y + r.h / 2); }

// The darkest pixel inside the field's frame: its text.
int darkest_ink(const QImage& img, kit::Rect r) {
  int darkest = 255;
  for (int y = r.y + 4; y < r.y + r.h - 4; ++y)
    for (int x = r.x + 4; x < r.x + r.w / 2; ++x) darkest = std::min(darkest, qGray(img.pixel(x, y)));
  return darkest;
}

struct Case {
  const char* name;
  std::function<kit::Control(kit::Dialog&, int id)> make;
  bool fill_greyed;  // a combo box is a button face either way: only its text greys
};

TEST(DisabledLook, ADisabledFieldShowsAGreyedBackgroundAndText) {
  xb::declare_public("MUNO", xb::Value::str("uno  "), true);
  const Case cases[] = {
      {"get", [](kit::Dialog& d, int id) -> kit::Control { return d.get(id, kit::bind_var("MUNO")); }, true},
      {"memo", [](kit::Dialog& d, int id) -> kit::Control { return d.memo(id, kit::bind_var("MUNO")); }, true},
      {"combo", [](kit::Dialog& d, int id) -> kit::Control { return d.combo(id, {"uno", "dos"}); }, false},
      {"get with colours set",
       [](kit::Dialog& d, int id) -> kit::Control {
         kit::Get g = d.get(id, kit::bind_var("MUNO"));
         g.set_colors(kit::rgb(0, 0, 0), kit::rgb(255, 255, 255));
         return g;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Dialog dlg("GRIS", "Gris");
    dlg.default_size(300, 200);
    kit::Control on = c.make(dlg, 1);
    kit::Control off = c.make(dlg, 2);
    on.place(10, 10, 200, 40);
    off.place(10, 80, 200, 40);
    off.disable();
    const std::string file = png_path(std::string("gris_") + c.name + ".png");
    ASSERT_TRUE(dlg.save_png(file));
    const QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    if (c.fill_greyed) {
      EXPECT_EQ(qGray(background_of(img, on.geometry())), 255);
      EXPECT_LT(qGray(background_of(img, off.geometry())), 250) << "the disabled field is as white as the other";
    }
    EXPECT_LT(darkest_ink(img, on.geometry()), 60);
    EXPECT_GT(darkest_ink(img, off.geometry()), 120) << "the disabled field's text is not greyed";
  }
}

TEST(DisabledLook, AFieldLeftWithTheFocusColourGreysWhenDisabled) {
  const kit::Color focus = kit::from_number(16770790);
  kit::set_focused_edit_color(focus);
  xb::declare_public("MUNO", xb::Value::str("uno  "), true);
  xb::declare_public("MDOS", xb::Value::str("dos  "), true);
  kit::Dialog dlg("FOCOGRIS", "Foco");
  dlg.default_size(300, 200);
  kit::Get first = dlg.get(1, kit::bind_var("MUNO"));
  kit::Get second = dlg.get(2, kit::bind_var("MDOS"));
  first.place(10, 10, 200, 24);
  second.place(10, 50, 200, 24);
  dlg.button(3, "&Aceptar", [&] { dlg.end(1); });
  const std::string file = png_path("foco_gris.png");
  kit::ScriptedUser user;
  // The second field takes the focus, gives it back and is then disabled,
  // and the first one is disabled while it has the focus.
  user.on("FOCOGRIS")
      .focus(2)
      .focus(1)
      .call([&](kit::WindowView&) {
        second.disable();
        first.disable();
      })
      .png(file)
      .press("Aceptar");
  dlg.activate();
  EXPECT_TRUE(user.done()) << user.report();
  const QImage img(QString::fromStdString(file));
  ASSERT_FALSE(img.isNull());
  for (const kit::Control& field : {first, second}) {
    SCOPED_TRACE(field.id());
    const QRgb back = background_of(img, field.geometry());
    EXPECT_LT(qGray(back), 250) << "white";
    EXPECT_NE(back, QColor(focus.r, focus.g, focus.b).rgb()) << "the focus colour";
  }
}

}  // namespace
