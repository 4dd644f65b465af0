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

void LEER_DATOS(const Value& mask, const std::string& title, const PromptPlace& place) {
  PUBLICA("LCANCSELE", Value::logical(true));
  // The mask stays visible to what the dialog calls (COGE3).
  xb::PrivateFrame frame("LEER_DATOS");
  frame.declare(kRunningMask, mask);
  const std::vector<MaskRow> rows = parse_mask(mask);
  // Numbers show DECIMALES decimals while the dialog runs.
  struct DecimalsGuard {
    int saved = xb::settings().decimals;
    ~DecimalsGuard() { xb::settings().decimals = saved; }
  } decimals;
  if (const Value d = xb::get_var("DECIMALES"); d.is_num()) xb::settings().decimals = static_cast<int>(d.n());
  xb::SetKeyGuard keys;
  bind_calculator_key();
  // F4 on a lookup field asks the dispatcher for the row's group.
  xb::set_key(xb::K_F4, xb::native_block([mask](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? a[2].s() : std::string();
    const std::optional<std::string> group = prompt_lookup_group(mask, var);
    if (!group || !xb::function_exists("ZQCONTRA")) return Value();
    xb::Args args{Value(), Value(), Value(), group->empty() ? Value() : Value::str(*group), Value::str(var)};
    xb::call_function("ZQCONTRA", args);
    return Value();
  }));

  const double cw = kit::text_width("0000000000") / 10.0;
  const int line = kit::text_height() + 14;
  int label_w = 0;
  for (const auto& r : rows) label_w = std::max(label_w, kit::text_width(r.label));
  const int x0 = kMargin + label_w + kGap;

  kit::Dialog dlg("LEER_DATOS", title.empty() ? std::string("Digite criterios") : ui::OEMTOANSI(title));
  int right = place.width > 0 ? static_cast<int>((place.width + 2) * cw) : 0;
  int id = kGetBase;
  for (size_t i = 0; i < rows.size(); ++i) {
    const MaskRow& r = rows[i];
    const int y = kMargin + static_cast<int>(i) * line;
    dlg.say(kSayBase + static_cast<int>(i), r.label).move(kMargin, y + 3, label_w + 2, line - 10);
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
      // A picture's template (after its "@" functions) gives a number's width.
      const std::string tmpl = picture.empty() || picture[0] != '@' ? picture
                               : picture.find(' ') == std::string::npos ? std::string()
                                                                         : picture.substr(picture.find(' ') + 1);
      const int chars = (v.is_num() && !tmpl.empty() ? static_cast<int>(tmpl.size()) : LON(v)) + 1;
      const int w = std::max(static_cast<int>(std::lround(chars * cw)) + 12, 40);
      kit::Get g = dlg.get(id, kit::bind_var(f.var));
      if (!picture.empty()) g.picture(picture);
      if (!f.valid.empty()) g.valid(kit::check_of(xb::compile_block(f.valid)));
      g.move(x, y, w, line - 6);
      x += w + kGap;
    }
    right = std::max(right, x - kGap + kMargin);
  }
  const int y = kMargin + static_cast<int>(rows.size()) * line;
  right = std::max(right, 2 * 104 + 2 * kMargin);
  dlg.button(1, "C&ontinuar", [&] {
    PUBLICA("LCANCSELE", Value::logical(false));
    dlg.end(1);
  }).default_button().move(right - kMargin - 200, y + 8, 96, 30);
  dlg.button(2, "Ca&ncelar", [&] {
    PUBLICA("LCANCSELE", Value::logical(true));
    assign_or_publish("_EXIT", Value::logical(true));
    dlg.end(0);
  }).cancel().move(right - kMargin - 96, y + 8, 96, 30);
  const int content_h = y + 8 + 30 + kMargin;
  // A prompt taller than the screen keeps a window that fits and scrolls
  // its rows under it; a field that takes the focus comes into view.
  const int fit_h = std::max(8 * line, kit::screen_height() - 160);
  std::unique_ptr<TSCRWND> scroller;
  if (prompt_needs_scroll(static_cast<int>(rows.size()), place.row) || content_h > fit_h) {
    constexpr int kBar = 18;  // room for the scroll bars along the edges
    const int view_h = std::min(content_h, fit_h);
    dlg.set_size(right + kBar, view_h + kBar);
    scroller = std::make_unique<TSCRWND>(dlg, 1, reach_vertical(1, 40, content_h - view_h), 1, 70);
    dlg.on_focus([&dlg, &scroller, view_h](int focused) {
      const kit::Rect r = dlg.item(focused).geometry();  // where it shows now
      const int pos = scroller->v_pos();
      if (r.y < 0)
        scroller->VScrollThumb(pos - (-r.y + TSCRWND::kVStep - 1) / TSCRWND::kVStep);
      else if (r.y + r.h > view_h)
        scroller->VScrollThumb(pos + (r.y + r.h - view_h + TSCRWND::kVStep - 1) / TSCRWND::kVStep);
    });
  } else {
    dlg.set_size(right, content_h);
  }
  if (!place.centred && (place.row > 0 || place.column > 0))
    dlg.set_position(static_cast<int>(place.column * cw), place.row * line);
  dlg.activate();
}

}  // namespace common
