#include "ui/alert.h"

#include <algorithm>
#include <filesystem>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/layout_check.h"
#include "kit/painter.h"
#include "ui/oem.h"
#include "xbase/functions.h"

namespace ui {

namespace {

constexpr const char* kSansFace = "Ms Sans Serif";
constexpr const char* kFixedFace = "Courier New";
constexpr int kFontHeight = 12;
constexpr size_t kMaxLine = 254;
// The rule's sizes are those of a framed window; the kit sizes the client
// area, so the frame (borders and caption) comes off.
constexpr int kFrameW = 6, kFrameH = 28;
// The text box's own frame and margins come on top of the text it shows.
constexpr int kBoxPadW = 14, kBoxPadH = 10;

std::string trim_right(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string trim_both(std::string s) {
  s = trim_right(std::move(s));
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// The message split at line breaks (";" already turned into them) and cut
// into pieces of at most kMaxLine characters.
std::vector<std::string> split_lines(const std::string& text, bool both_sides) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    do {
      std::string piece = line.substr(0, kMaxLine);
      out.push_back(both_sides ? trim_both(piece) : trim_right(piece));
      line.erase(0, std::min(line.size(), kMaxLine));
    } while (!line.empty());
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Where a line of `width` pixels or less may break: after the last blank
// that keeps the piece within the width, else (one long word) after the
// last character that fits.
size_t break_at(const std::string& line, int width, const char* face) {
  size_t fit = 0;
  while (fit < line.size() && kit::text_width(line.substr(0, fit + 1), face, kFontHeight) <= width) ++fit;
  if (fit >= line.size()) return line.size();
  const size_t blank = line.rfind(' ', fit);
  return blank != std::string::npos && blank > 0 ? blank : std::max<size_t>(fit, 1);
}

// The lines wrapped at word boundaries to `width` pixels.
std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, int width, const char* face) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    while (kit::text_width(line, face, kFontHeight) > width) {
      const size_t at = break_at(line, width, face);
      out.push_back(trim_right(line.substr(0, at)));
      line.erase(0, at);
      line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
    }
    out.push_back(line);
  }
  return out;
}

// The program's icon: "Torvinel.ico" of the current folder, else the
// "Torvinel" image of the program folder, else a drawn emblem.
void add_icon(kit::Dialog& dlg) {
  std::error_code ec;
  const auto local = std::filesystem::current_path(ec) / "Torvinel.ico";
  kit::Control icon;
  if (!ec && std::filesystem::exists(local, ec)) {
    icon = dlg.bitmap(10, local.string());
  } else {
    const auto folder = std::filesystem::path(kit::program_folder().empty() ? "." : kit::program_folder());
    bool found = false;
    for (const char* ext : {".ico", ".png", ".bmp"})
      if (std::filesystem::exists(folder / (std::string("Torvinel") + ext), ec)) found = true;
    if (found) {
      icon = dlg.bitmap(10, "Torvinel");
    } else {
      kit::Canvas c = dlg.canvas(10);
      c.on_paint([](kit::Painter& p) {
        p.gradient(0, 0, 32, 32, kit::rgb(0, 0, 128), kit::rgb(0, 128, 192), false);
        p.rect(0, 0, 32, 32, kit::rgb(0, 0, 64));
        p.set_font(kSansFace, 22, true);
        const std::string mark = "!";
        p.text((32 - p.text_width(mark)) / 2, (32 - p.text_height()) / 2, mark, kit::rgb(255, 255, 255));
      });
      icon = c;
    }
  }
  icon.move(14, 14, 32, 32);
}

}  // namespace

AlertLayout alert_layout(const AlertOptions& o, bool fixed) {
  const char* face = fixed ? kFixedFace : kSansFace;
  AlertLayout l;
  std::string text = o.message;
  std::replace(text.begin(), text.end(), ';', '\n');
  l.lines = split_lines(text, fixed);
  const int max_h = fixed ? 500 : 400, max_w = fixed ? 700 : 500;
  // A long sentence is wrapped to the box's width rather than scrolled
  // sideways; the fixed-pitch box keeps its lines, whose columns must line
  // up, and scrolls instead.
  if (!fixed) l.lines = wrap_lines(l.lines, max_w - 10, face);
  const int ch = kit::text_height(face, kFontHeight);
  int widest = 0;
  for (const auto& line : l.lines) widest = std::max(widest, kit::text_width(line, face, kFontHeight));
  l.text_h = static_cast<int>(l.lines.size()) * ch;
  l.text_w = widest + (fixed ? 20 : 10);
  if (l.text_h > max_h) {
    l.text_h = max_h;
    l.v_scroll = true;
  }
  if (l.text_w > max_w) {
    l.text_w = max_w;
    l.h_scroll = true;
  }
  if (l.v_scroll || l.h_scroll) l.text_h = std::max(l.text_h, 100);

  int widest_caption = 0;
  for (const auto& b : o.buttons) widest_caption = std::max(widest_caption, kit::text_width(b, kSansFace, kFontHeight));
  const int n = static_cast<int>(o.buttons.size());
  l.button_w = widest_caption + 30;
  l.button_h = ch * 17 / 10;
  l.button_y = std::max(l.text_h, 20) + 50;
  // The title shows whole in the window manager's bar too.
  l.dialog_w = std::max({l.text_w + 80, kit::text_width(o.title, kSansFace, kFontHeight) + 80,
                         kit::title_bar_need(o.title) + kFrameW});
  const int row = n * l.button_w + (n + 2) * 7;
  if (row > l.dialog_w) l.dialog_w = row + 10;
  l.dialog_h = l.button_h + l.button_y + 40;
  l.first_button_x = (l.dialog_w - n * l.button_w - (n + 14)) / 2;
  return l;
}

namespace {

int run_alert(const AlertOptions& given, bool fixed) {
  AlertOptions o = given;
  o.message = OEMTOANSI(std::string_view(o.message));
  o.title = OEMTOANSI(std::string_view(o.title));
  if (o.buttons.empty()) o.buttons = {"&Aceptar"};
  const AlertLayout l = alert_layout(o, fixed);

  kit::Dialog dlg(fixed ? "ALERTCOURR" : "ALERT", o.title);
  dlg.set_message_box();
  dlg.set_font(kSansFace, kFontHeight);
  add_icon(dlg);

  // One line per row; a break after the last line would only add an empty
  // row to the box.
  std::string shown;
  for (size_t i = 0; i < l.lines.size(); ++i) shown += (i ? "\n" : "") + l.lines[i];
  xb::Value text = xb::Value::str(shown);
  kit::Get box = dlg.memo(11, kit::bind_value(text)).read_only();
  box.set_colors(kit::rgb(0, 0, 0), kit::rgb(240, 240, 240));
  if (fixed) box.set_font(kFixedFace, kFontHeight);
  // The box takes what its own font and frame need to show the text whole;
  // the rule's sizes stand for the text, and everything below and beside
  // the box moves by what the box adds to them.
  int extra_w = kBoxPadW + (l.v_scroll ? 18 : 0), extra_h = kBoxPadH + (l.h_scroll ? 18 : 0);
  if (!l.v_scroll && !l.h_scroll) {
    // The lines are broken already: the box must not break them again
    // while it is being sized.
    box.wrap(false);
    const kit::Size whole = box.size_for_text(shown);
    extra_w = std::max(extra_w, whole.w - l.text_w);
    extra_h = std::max(extra_h, whole.h - l.text_h);
  }
  box.move(l.text_x, l.text_y, l.text_w + extra_w, l.text_h + extra_h);

  const int n = static_cast<int>(o.buttons.size());
  const int def = o.default_button >= 1 && o.default_button <= n ? o.default_button : 1;
  std::vector<kit::Button> buttons;
  int x = l.first_button_x;
  for (int i = 0; i < n; ++i) {
    kit::Button b = dlg.button(i + 1, o.buttons[i], [&dlg, i] { dlg.end(i + 1); });
    b.move(x + extra_w / 2, l.button_y + extra_h, l.button_w, l.button_h);
    if (i + 1 == def) b.default_button();
    buttons.push_back(b);
    x += l.button_w + 10;
  }
  dlg.set_size(l.dialog_w - kFrameW + extra_w, l.dialog_h - kFrameH + extra_h);
  dlg.on_init([&buttons, def] { buttons[def - 1].set_focus(); });
  return dlg.activate();
}

std::string text_or(const xb::Value& v, const std::string& def) { return v.is_str() ? v.s() : def; }

}  // namespace

int ALERT(const AlertOptions& o) { return run_alert(o, false); }
int ALERTCOURR(const AlertOptions& o) { return run_alert(o, true); }

bool confirm_delete_record(const std::string& title) {
  AlertOptions o;
  o.message = "Desea borrar registro ?";
  o.buttons = {" &No ", " &Si "};
  o.title = title;
  return ALERT(o) == 2;
}

AlertOptions alert_options(const xb::Args& a) {
  AlertOptions o;
  o.message = text_or(xb::arg(a, 0), o.message);
  const xb::Value& b = xb::arg(a, 1);
  if (b.is_array()) {
    std::vector<std::string> captions;
    for (const auto& item : b.a()->items)
      if (item.is_str()) captions.push_back(item.s());
    if (!captions.empty()) o.buttons = captions;
  } else if (b.is_str() && !b.s().empty()) {
    o.buttons = {b.s()};
  }
  o.title = text_or(xb::arg(a, 2), o.title);
  if (xb::arg(a, 3).is_num()) o.default_button = static_cast<int>(xb::arg(a, 3).n());
  return o;
}

void register_alert_functions() {
  xb::register_functions({
      {"ALERT", [](xb::Args& a) { return xb::Value::integer(ALERT(alert_options(a))); }},
      {"ALERTCOURR", [](xb::Args& a) { return xb::Value::integer(ALERTCOURR(alert_options(a))); }},
  });
}

}  // namespace ui
