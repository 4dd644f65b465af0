#include "ui/boxes.h"

#include <array>

#include "kit/app.h"
#include "kit/frame.h"
#include "kit/painter.h"
#include "ui/main_window.h"
#include "ui/oem.h"
#include "ui/registration.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace ui {

namespace {

constexpr kit::Color kDarkBlue = kit::from_number(6553600);
constexpr kit::Color kFace = kit::rgb(236, 233, 216);

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One frame of the waiting animation: the image when the program folder
// has it, else a drawn one (a round fuse that lights on frame 2).
void paint_frame(kit::Painter& p, int frame) {
  const int w = p.width(), h = p.height();
  p.fill(0, 0, w, h, kFace);
  const int s = std::min(w, h) - 4;
  const int x = (w - s) / 2, y = (h - s) / 2 + 2;
  p.gradient(x, y, s, s, kit::rgb(40, 40, 60), kit::rgb(110, 110, 140), false);
  p.rect(x, y, s, s, kit::rgb(20, 20, 30));
  p.line(x + s / 2, y, x + s / 2 + s / 4, y - 3, kit::rgb(90, 60, 20), 2);
  if (frame == 2) p.fill(x + s / 2 + s / 4 - 2, y - 5, 5, 5, kit::rgb(255, 140, 0));
  p.image(0, 0, frame == 2 ? "BOMBI2" : "BOMBI1");
}

// Frame numbers of the animated bitmaps of a box, shared with its timer.
struct Frames {
  std::vector<kit::Canvas> canvases;
  std::vector<int> frame;
  int lit = 0;
};

std::weak_ptr<Box> g_processing;
std::vector<std::weak_ptr<Box>> g_animated;

void keep_public(const char* name, const std::shared_ptr<Box>& box) {
  xb::declare_public(name, box_object(box), true);
}

}  // namespace

std::pair<int, int> mimensaj_position(int row, int column, int screen_width) {
  if (screen_width >= 1024)
    return {static_cast<int>(column * 1.28 + 70), static_cast<int>(row * 1.28 + 40)};
  return {column, row};
}

void place_above_main_bottom(kit::Dialog& box, int from_bottom, int from_left) {
  const kit::Frame* f = kit::main_frame();
  if (!f) return;
  const kit::Rect main = f->geometry();
  const int width = box.geometry().w;
  const int x = from_left >= 0 ? main.x + from_left : main.x + (main.w - width) / 2;
  box.set_position(x, main.y + main.h - from_bottom);
}

std::shared_ptr<Box> DLGMENSAJ(const std::string& text, std::optional<int> row,
                               std::optional<int> column, bool animation) {
  auto box = make_box();
  box->dialog = std::make_unique<kit::Dialog>(animation ? "DLGMENSAJ2" : "DLGMENSAJ", " ");
  kit::Dialog& dlg = *box->dialog;
  dlg.default_size(499, 69);
  dlg.set_colors(kDarkBlue, animation ? kit::from_number(14215660) : kFace);
  dlg.group(1).place(4, 2, 491, 63);
  kit::Say say = dlg.say(2, trim(OEMTOANSI(std::string_view(text)))).center();
  say.set_colors(kDarkBlue, animation ? kit::from_number(14215660) : kFace);
  say.set_font("Ms Sans Serif", 13, true);
  say.place(60, 14, 379, 40);
  auto frames = std::make_shared<Frames>();
  for (int i = 0; i < 2; ++i) {
    kit::Canvas c = dlg.canvas(3 + i);
    c.place(i == 0 ? 14 : 449, 16, 36, 38);
    frames->canvases.push_back(c);
    frames->frame.push_back(1);
    const size_t k = frames->frame.size() - 1;
    c.on_paint([f = frames.get(), k](kit::Painter& p) { paint_frame(p, f->frame[k]); });
  }
  box->keep.push_back(frames);
  // Both bitmaps swap between the two frames every 250 ms (the animated
  // variant every 100 ms, as a film would run).
  box->timers.push_back(std::make_unique<kit::Timer>(animation ? 100 : 250, [f = frames.get()] {
    for (size_t k = 0; k < f->frame.size(); ++k) {
      f->frame[k] = f->frame[k] == 1 ? 2 : 1;
      f->canvases[k].repaint();
    }
  }));
  if (row && column) {
    auto [x, y] = animation ? std::pair<int, int>{*column, *row}
                            : mimensaj_position(*row, *column, screen_width());
    dlg.set_position(x, y);
  }
  dlg.show();
  box->timers.back()->start();
  g_animated.push_back(box);
  return box;
}

std::shared_ptr<Box> MIMENSAJ(const std::string& text, std::optional<int> row, std::optional<int> column) {
  auto box = DLGMENSAJ(text, row, column, false);
  keep_public("ODLGMSG1", box);
  kit::process_events();
  return box;
}

std::shared_ptr<Box> MIMENSAJ2(const std::string& text, std::optional<int> row, std::optional<int> column) {
  auto box = DLGMENSAJ(text, row, column, true);
  keep_public("ODLGMSG1", box);
  kit::process_events();
  return box;
}

std::shared_ptr<Box> DLGMENGAU() {
  if (auto open = g_processing.lock(); open && open->is_open()) return open;
  auto box = make_box();
  box->dialog = std::make_unique<kit::Dialog>("DLGMENGAU", " ");
  kit::Dialog& dlg = *box->dialog;
  const kit::Color back = kit::from_number(10084576);
  dlg.default_size(295, 55);
  dlg.set_colors(kit::rgb(0, 0, 0), back);
  kit::Say say = dlg.say(1, "Procesando. Por favor espere...");
  say.set_font("Ms Sans Serif", 13, true);
  say.set_colors(kit::rgb(0, 0, 0), back);
  say.place(10, 6, 275, 18);
  auto frames = std::make_shared<Frames>();
  for (int i = 0; i < 5; ++i) {
    kit::Canvas c = dlg.canvas(2 + i);
    c.place(60 + i * 36, 26, 22, 24);
    frames->canvases.push_back(c);
    frames->frame.push_back(i == 0 ? 2 : 1);
    const size_t k = frames->frame.size() - 1;
    c.on_paint([f = frames.get(), k](kit::Painter& p) { paint_frame(p, f->frame[k]); });
  }
  box->keep.push_back(frames);
  place_above_main_bottom(dlg, 106, 15);
  box->timers.push_back(std::make_unique<kit::Timer>(50, [f = frames.get()] {
    f->frame[f->lit] = 1;
    f->canvases[f->lit].repaint();
    f->lit = (f->lit + 1) % static_cast<int>(f->frame.size());
    f->frame[f->lit] = 2;
    f->canvases[f->lit].repaint();
  }));
  dlg.show();
  box->timers.back()->start();
  g_processing = box;
  g_animated.push_back(box);
  keep_public("ODLGMSG2", box);
  kit::process_events();
  return box;
}

void close_processing_box() {
  if (auto box = g_processing.lock()) box->close();
  g_processing.reset();
  if (xb::public_exists("ODLGMSG2")) xb::declare_public("ODLGMSG2", xb::Value(), true);
}

bool processing_box_open() {
  auto box = g_processing.lock();
  return box && box->is_open();
}

void ANIMSTOP() {
  for (auto& w : g_animated)
    if (auto box = w.lock())
      for (auto& t : box->timers) t->stop();
  g_animated.clear();
}

void register_box_functions() {
  using xb::Args;
  using xb::Value;
  auto opt = [](const Value& v) { return v.is_num() ? std::optional<int>(static_cast<int>(v.n())) : std::nullopt; };
  xb::register_functions({
      {"MIMENSAJ",
       [opt](Args& a) {
         MIMENSAJ(xb::arg(a, 0).s(), opt(xb::arg(a, 1)), opt(xb::arg(a, 2)));
         return Value();
       }},
      {"DLGMENSAJ",
       [opt](Args& a) {
         auto box = DLGMENSAJ(xb::arg(a, 0).s(), opt(xb::arg(a, 1)), opt(xb::arg(a, 2)));
         xb::declare_public("ODLGMSG1", box_object(box), true);
         return Value();
       }},
      {"MIMENSAJ2",
       [opt](Args& a) {
         MIMENSAJ2(xb::arg(a, 0).s(), opt(xb::arg(a, 1)), opt(xb::arg(a, 2)));
         return Value();
       }},
      {"DLGMENSAJ2",
       [opt](Args& a) {
         auto box = DLGMENSAJ(xb::arg(a, 0).s(), opt(xb::arg(a, 1)), opt(xb::arg(a, 2)), true);
         xb::declare_public("ODLGMSG1", box_object(box), true);
         return Value();
       }},
      {"DLGMENGAU", [](Args&) { DLGMENGAU(); return Value(); }},
      {"ANIMSTOP", [](Args&) { ANIMSTOP(); return Value(); }},
      // The boxes run their own animations; these names stay for callers.
      {"ANIMBMP", [](Args&) { return Value(); }},
      {"ANIMBMP2", [](Args&) { return Value(); }},
      {"ANIMBMP3", [](Args&) { return Value(); }},
      {"ANIMBMPIN2", [](Args&) { return Value(); }},
      {"ANIMBMPIN3", [](Args&) { return Value(); }},
  });
}

}  // namespace ui
