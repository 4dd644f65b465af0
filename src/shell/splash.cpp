// DLGMENINI: the splash shown while the program starts, a non-modal box kept
// in ODLGMSGINI until the main window closes it (ODLGMSGINI:End(), or
// close_splash()).
#include <memory>

#include "kit/app.h"
#include "kit/painter.h"
#include "shell/startup.h"
#include "ui/drawing.h"
#include "ui/objects.h"
#include "ui/raised_say.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace shell {

namespace {

constexpr int kWidth = 460, kHeight = 150;
constexpr kit::Color kBackground = kit::rgb(0, 0, 128);

std::weak_ptr<ui::Box>& splash() {
  static std::weak_ptr<ui::Box> box;
  return box;
}

}  // namespace

void DLGMENINI(std::string_view text) {
  close_splash();
  auto box = ui::make_box();
  box->dialog = std::make_unique<kit::Dialog>("DLGMENINI", kProductTitle);
  kit::Dialog& dlg = *box->dialog;
  dlg.set_size(kWidth, kHeight);
  // The background: bands of blue getting lighter downwards.
  kit::Canvas back = dlg.canvas(100);
  back.move(0, 0, kWidth, kHeight);
  back.on_paint([](kit::Painter& p) {
    ui::PAINTDEGRADE(p, kBackground, 2, false, true, false);
    if (xb::find_file("ZQ.PNG")) p.image(16, 16, "ZQ.PNG");  // the program's icon, when installed
  });
  kit::Say say = ui::TRSay(dlg, 101, std::string(text), false, true);
  say.center();
  say.set_font("System", -18, true);
  say.set_colors(kit::rgb(255, 255, 255), kBackground);
  say.move(70, 45, kWidth - 90, 60);
  dlg.set_closable(false);
  dlg.show();
  splash() = box;
  xb::declare_public("ODLGMSGINI", ui::box_object(box), true);
}

void close_splash() {
  if (auto box = splash().lock()) box->close();
  splash().reset();
}

bool splash_open() {
  auto box = splash().lock();
  return box && box->is_open();
}

}  // namespace shell
