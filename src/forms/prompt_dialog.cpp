#include "forms/prompt_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "calculator/text_calculator.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "forms/form_fault.h"
#include "forms/prompt_mask.h"
#include "forms/scroll_window.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/focused_field.h"
#include "ui/oem.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/settings.h"

namespace common {

using xb::Value;

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kGetBase = 100;
constexpr int kSayBase = 1000;
constexpr const char* kRunningMask = "ADATOSLEE";

void mask_fault(size_t row, const MaskField& f, const std::string& what) {
  form_fault("LEER_DATOS", "Datos a leer: fila " + std::to_string(row) + " (" + f.var + "): " + what);
}


}  // namespace

bool prompt_needs_scroll(int rows, int row) {
  if (rows <= 0) return false;
  const double factors[] = {1.8, 1.7, 1.6, 1.58, 1.56, 1.54};
  const double factor = rows <= 6 ? factors[rows - 1] : 1.53;
  const int top = row > 0 ? row : (24 - rows) / 2;
  return top * 1.58 + rows * factor + 2.5 > 38;
}

Value COGE3(const std::string& var) {
  const kit::FieldRef focused = kit::focused_field();
  const std::string name = var.empty() ? focused.var : var;
  if (var.empty() && focused.id == 0) return Value::logical(true);
  return Value::str(mask_group(parse_mask(xb::get_var(kRunningMask)), name));
}

std::optional<std::string> prompt_lookup_group(const Value& mask, const std::string& var) {
  const Value v = xb::get_var(var);
  if (!v.is_str()) return std::nullopt;
  const size_t n = v.s().size();
  if (n != 5 && n != 15 && n != 20 && n != 40) return std::nullopt;
  return mask_group(parse_mask(mask), var);
}

namespace {

// Numbers show DECIMALES decimals while the dialog runs.
class DecimalsGuard {
 public:
  DecimalsGuard() {
    if (const Value d = xb::get_var("DECIMALES"); d.is_num()) xb::settings().decimals = static_cast<int>(d.n());
  }
  ~DecimalsGuard() { xb::settings().decimals = saved_; }
  DecimalsGuard(const DecimalsGuard&) = delete;
  DecimalsGuard& operator=(const DecimalsGuard&) = delete;

 private:
  int saved_ = xb::settings().decimals;
};

// Alt+F1 opens the calculator; F4 on a lookup field asks the dispatcher
// for the row's group. The caller's guard gives the keys back.
void bind_prompt_keys(const Value& mask) {
  bind_calculator_key();
  xb::set_key(xb::K_F4, xb::native_block([mask](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? a[2].s() : std::string();
    const std::optional<std::string> group = prompt_lookup_group(mask, var);
    if (!group || !xb::function_exists("ZQCONTRA")) return Value();
    xb::Args args{Value(), Value(), Value(), group->empty() ? Value() : Value::str(*group), Value::str(var)};
    xb::call_function("ZQCONTRA", args);
    return Value();
  }));
}

// The measures the rows are laid out by.
struct PromptGrid {
  double char_w = 0;  // one character of the dialog's font
  int line = 0;       // one row
  int label_w = 0;    // the widest label
};

PromptGrid prompt_grid(const std::vector<MaskRow>& rows) {
  PromptGrid g;
  g.char_w = kit::text_width("0000000000") / 10.0;
  g.line = kit::text_height() + 14;
  for (const auto& r : rows) g.label_w = std::max(g.label_w, kit::text_width(r.label));
  return g;
}

// The width in pixels of the get of `v` with `picture`: a picture's
// template (after its "@" functions) gives a number's width.
int field_width(const Value& v, const std::string& picture, double char_w) {
  const std::string tmpl = picture.empty() || picture[0] != '@'              ? picture
                           : picture.find(' ') == std::string::npos ? std::string()
                                                                     : picture.substr(picture.find(' ') + 1);
  const int chars = (v.is_num() && !tmpl.empty() ? static_cast<int>(tmpl.size()) : LON(v)) + 1;
  return std::max(static_cast<int>(std::lround(chars * char_w)) + 12, 40);
}

// One label and its gets per mask row; a field whose variable is missing or
// whose validation does not compile is reported and left out. Returns the
// right edge the rows reach, margin included.
int add_prompt_rows(kit::Dialog& dlg, const std::vector<MaskRow>& rows, const PromptGrid& g) {
  const int x0 = kMargin + g.label_w + kGap;
  int right = 0;
  int id = kGetBase;
  for (size_t i = 0; i < rows.size(); ++i) {
    const MaskRow& r = rows[i];
    const int y = kMargin + static_cast<int>(i) * g.line;
    dlg.say(kSayBase + static_cast<int>(i), r.label).move(kMargin, y + 3, g.label_w + 2, g.line - 10);
    int x = x0;
    for (const auto& f : r.fields) {
      ++id;
      if (!xb::var_exists(f.var)) {
        mask_fault(i + 1, f, "no existe la variable " + f.var);
        continue;
      }
      if (!f.valid.empty() && xb::type_of(f.valid) == "UE") {
        mask_fault(i + 1, f, "la validación no es válida: " + f.valid);
        continue;
      }
      const Value v = xb::get_var(f.var);
      std::string picture = f.picture;
      if (picture.empty() && v.is_num()) picture = default_numeric_picture();
      const int w = field_width(v, picture, g.char_w);
      kit::Get get = dlg.get(id, kit::bind_var(f.var));
      if (!picture.empty()) get.picture(picture);
      if (!f.valid.empty()) get.valid(kit::check_of(xb::compile_block(f.valid)));
      get.move(x, y, w, g.line - 6);
      x += w + kGap;
    }
    right = std::max(right, x - kGap + kMargin);
  }
  return right;
}

// A prompt taller than the screen keeps a window that fits and scrolls its
// rows under it; a field that takes the focus comes into view. Returns the
// scroller, or null when the prompt fits.
std::unique_ptr<TSCRWND> fit_prompt(kit::Dialog& dlg, int rows, int row, int right, int content_h, int line) {
  const int fit_h = std::max(8 * line, kit::screen_height() - 160);
  if (!prompt_needs_scroll(rows, row) && content_h <= fit_h) {
    dlg.set_size(right, content_h);
    return nullptr;
  }
  constexpr int kBar = 18;  // room for the scroll bars along the edges
  const int view_h = std::min(content_h, fit_h);
  dlg.set_size(right + kBar, view_h + kBar);
  auto scroller = std::make_unique<TSCRWND>(dlg, 1, reach_vertical(1, 40, content_h - view_h), 1, 70);
  dlg.on_focus([&dlg, s = scroller.get(), view_h](int focused) {
    const kit::Rect r = dlg.item(focused).geometry();  // where it shows now
    const int pos = s->v_pos();
    if (r.y < 0)
      s->VScrollThumb(pos - (-r.y + TSCRWND::kVStep - 1) / TSCRWND::kVStep);
    else if (r.y + r.h > view_h)
      s->VScrollThumb(pos + (r.y + r.h - view_h + TSCRWND::kVStep - 1) / TSCRWND::kVStep);
  });
  return scroller;
}

}  // namespace

bool LEER_DATOS(const Value& mask, const std::string& title, const PromptPlace& place) {
  PUBLICA("LCANCSELE", Value::logical(true));
  // The mask stays visible to what the dialog calls (COGE3).
  xb::PrivateFrame frame("LEER_DATOS");
  frame.declare(kRunningMask, mask);
  const std::vector<MaskRow> rows = parse_mask(mask);
  const DecimalsGuard decimals;
  xb::SetKeyGuard keys;
  bind_prompt_keys(mask);

  const PromptGrid g = prompt_grid(rows);
  kit::Dialog dlg("LEER_DATOS", title.empty() ? std::string("Digite criterios") : ui::OEMTOANSI(title));
  int right = place.width > 0 ? static_cast<int>((place.width + 2) * g.char_w) : 0;
  right = std::max({right, add_prompt_rows(dlg, rows, g), 2 * 104 + 2 * kMargin});
  const int y = kMargin + static_cast<int>(rows.size()) * g.line;
  bool continued = false;
  dlg.button(1, "C&ontinuar", [&] {
    PUBLICA("LCANCSELE", Value::logical(false));
    continued = true;
    dlg.end(1);
  }).default_button().move(right - kMargin - 200, y + 8, 96, 30);
  dlg.button(2, "Ca&ncelar", [&] {
    PUBLICA("LCANCSELE", Value::logical(true));
    assign_or_publish("_EXIT", Value::logical(true));
    dlg.end(0);
  }).cancel().move(right - kMargin - 96, y + 8, 96, 30);
  const int content_h = y + 8 + 30 + kMargin;
  const std::unique_ptr<TSCRWND> scroller =
      fit_prompt(dlg, static_cast<int>(rows.size()), place.row, right, content_h, g.line);
  if (!place.centred && (place.row > 0 || place.column > 0))
    dlg.set_position(static_cast<int>(place.column * g.char_w), place.row * g.line);
  dlg.activate();
  return continued;
}

}  // namespace common
