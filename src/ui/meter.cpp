/*
 * Draws a gradient progress bar on a dialog canvas and offers it to scripts as a TVMETER object.
 * MeterState turns a value into the filled length and the caption. TVMeter holds that state with
 * the canvas and repaints only when the drawn percentage changes. MeterObject maps script messages
 * onto both, and a script must send New or ReDefine, which need an open dialog, before any other
 * message.
 */
#include "ui/meter.h"

#include <algorithm>
#include <cmath>

#include "kit/app.h"
#include "kit/painter.h"
#include "ui/objects.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/functions.h"

namespace ui {

namespace {

// Moves one colour channel a step towards its end value without passing it, then truncates to an
// int in 0..255; 100 towards 200 with step 30.5 gives 130.
int step_channel(int current, int end, double step) {
  double next = current < end ? current + step : current > end ? current - step : current;
  if (current < end) next = std::min<double>(next, end);
  if (current > end) next = std::max<double>(next, end);
  return std::clamp(static_cast<int>(next), 0, 255);
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// Draws one line per pixel across the thickness (the width when vertical, else the height), moving
// each channel by the absolute difference divided by span at each line. Kind 2 paints from both
// edges at once over half the span: with h 10, rows 0 and 9 get the start colour and rows 4 and 5
// the colour four steps on.
void pinta(kit::Painter& p, int x, int y, int w, int h, kit::Color start, kit::Color end, int kind,
           bool vertical) {
  const int thickness = vertical ? w : h;
  if (thickness <= 0) return;
  const int span = kind == 2 ? std::max(thickness / 2, 1) : thickness;
  const double sr = std::abs(end.r - start.r) / static_cast<double>(span);
  const double sg = std::abs(end.g - start.g) / static_cast<double>(span);
  const double sb = std::abs(end.b - start.b) / static_cast<double>(span);
  int r = start.r, g = start.g, b = start.b;
  auto draw = [&](int i) {
    const kit::Color c = kit::rgb(r, g, b);
    if (vertical) p.line(x + i, y, x + i, y + h - 1, c);
    else p.line(x, y + i, x + w - 1, y + i, c);
  };
  const int lines = kind == 2 ? (thickness + 1) / 2 : thickness;
  for (int i = 0; i < lines; ++i) {
    draw(i);
    if (kind == 2) draw(thickness - 1 - i);
    r = step_channel(r, end.r, sr);
    g = step_channel(g, end.g, sg);
    b = step_channel(b, end.b, sb);
  }
}

std::string MeterState::caption() const {
  std::string out;
  if (!blank(text)) out = text + " ";
  // The cast truncates: a value of 2 over an effective total of 3 shows 66%.
  if (percentage) out += std::to_string(static_cast<long long>(value * 100 / effective_total())) + "%";
  return out;
}

// Returns true only when the whole percentage differs from per_ant, the one last drawn; filled and
// whole are updated only then.
bool MeterState::set(double v) {
  const double t = effective_total();
  value = std::clamp(v, 0.0, t);
  double p = value / t * 100;
  const int q = static_cast<int>(p);
  // Percentages up to 1 count as 1 for filled and per_ant, while q keeps the unraised whole
  // percentage for whole.
  if (p <= 1) p = 1;
  if (static_cast<int>(p) == static_cast<int>(per_ant)) return false;
  // Horizontal: the filled length from the left (width 200 at 20% gives 40). Vertical: the
  // unfilled height from the top (height 100 at 20% gives 80).
  filled = vertical ? height - static_cast<int>(height / 100.0 * p) : static_cast<int>(width / 100.0 * p);
  whole = vertical && q == 100 ? 0 : q;
  per_ant = p;
  ++draws;
  return true;
}

std::shared_ptr<TVMeter> TVMeter::New(kit::Controls& where, int id, const Spec& spec) {
  auto m = std::make_shared<TVMeter>();
  MeterState& s = m->s_;
  s.total = spec.total;
  s.text = spec.text;
  s.percentage = !spec.no_percentage;
  s.vertical = spec.vertical;
  s.bar1 = spec.bar1;
  s.bar2 = spec.bar2;
  s.kind = spec.kind;
  s.width = spec.width;
  s.height = spec.height;
  m->value_ = spec.value;
  m->canvas_ = where.canvas(id);
  m->canvas_.place(spec.x, spec.y, spec.width, spec.height);
  // A designed layout may give the meter another size: the bar fills what
  // is shown.
  const kit::Rect at = m->canvas_.geometry();
  if (at.w > 0 && at.h > 0) {
    s.width = at.w;
    s.height = at.h;
  }
  TVMeter* raw = m.get();  // the canvas lives no longer than the dialog, the meter as long
  // Only a weak pointer is held, so a canvas that outlives the meter skips painting instead of
  // reaching a freed meter.
  m->canvas_.on_paint([weak = std::weak_ptr<TVMeter>(m), raw](kit::Painter& p) {
    if (auto alive = weak.lock()) raw->paint(p);
  });
  return m;
}

void TVMeter::Set() {
  // Without a value closure the meter is set to 1; a non-numeric result sets 0.
  xb::Value v = value_ ? value_() : xb::Value::integer(1);
  Set(v.is_num() ? v.n() : 0);
}

void TVMeter::Set(double value) {
  if (s_.set(value)) Refresh();
}

void TVMeter::SetTotal(double total) {
  s_.total = total;
  // Set never stores a percentage below 1, so a per_ant of 0 makes the next set draw.
  s_.per_ant = 0;
  Set(s_.value);
  Refresh();
}

void TVMeter::Refresh() {
  // Once the canvas is gone nothing happens; otherwise pending events are processed, so the
  // repaint is handled at once.
  if (!canvas_.exists()) return;
  canvas_.repaint();
  kit::process_events();
}

void TVMeter::paint(kit::Painter& p) const {
  const int w = p.width(), h = p.height();
  kit::Color text_color = kit::rgb(0, 0, 0);
  if (!s_.vertical) {
    // The whole box gets the shadow-to-highlight background first, then the filled length, capped
    // at the width, gets the bar colours.
    pinta(p, 0, 0, w, h, kShadow, kHighlight, s_.kind, false);
    if (s_.whole > 0) {
      const int len = std::min(s_.filled, w);
      pinta(p, 0, 0, len, h, s_.bar1, s_.bar2, s_.kind, false);
      // The text turns white once the bar reaches its middle.
      if (len * 2 >= w) text_color = kit::rgb(255, 255, 255);
    }
  } else {
    // Vertical bars are the reverse: the bar colours fill the box and the shading covers the
    // unfilled top, or all of it while whole is 0, when the text goes back to black.
    pinta(p, 0, 0, w, h, s_.bar1, s_.bar2, s_.kind, true);
    text_color = kit::rgb(255, 255, 255);
    if (s_.whole > 0) pinta(p, 0, 0, w, std::min(s_.filled, h), kShadow, kHighlight, s_.kind, true);
    else pinta(p, 0, 0, w, h, kShadow, kHighlight, s_.kind, true);
    if (s_.whole == 0) text_color = kit::rgb(0, 0, 0);
  }
  p.rect(0, 0, w, h, kShadow);
  std::string text = s_.caption();
  const size_t b = text.find_first_not_of(' ');
  text = b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
  if (text.empty()) return;
  p.set_font("Ms Sans Serif", 12, true);
  if (!s_.vertical) {
    p.text((w - p.text_width(text)) / 2, (h - 14) / 2 + 1, text, text_color);
    return;
  }
  // Vertical text goes one character per 14-pixel row, with the block of rows centred in the
  // height.
  const int block = static_cast<int>(text.size()) * 14;
  int y = (h - block) / 2;
  for (char c : text) {
    const std::string one(1, c);
    p.text((w - p.text_width(one)) / 2, y, one, text_color);
    y += 14;
  }
}

// ---- the xBase object ------------------------------------------------------

namespace {

// TVMeter():New(row, column, value closure, total, window, width, height,
// update, pixels, font, text, no percentage, background, text colour,
// {bar start, bar end}, design, gradient kind, vertical) and
// TVMeter():ReDefine(control, value closure, total, window, update, font,
// text, no percentage, background, text colour, bar colours, gradient
// kind, vertical) build the meter on a dialog the script holds; rows are
// 14 and columns 8 pixels unless `pixels` says the numbers are pixels.
TVMeter::Spec spec_defaults(const xb::Args& a, size_t closure, size_t total, size_t text, size_t no_pct,
                            size_t bars, size_t kind, size_t vertical, int default_kind) {
  // The index parameters say where New and ReDefine keep each argument; default_kind is used when
  // the gradient-kind argument is not numeric.
  TVMeter::Spec s;
  const xb::Value& block = xb::arg(a, closure);
  if (block.is_block())
    s.value = [b = block.b()] {
      xb::Args none;
      return b->call(none);
    };
  if (xb::arg(a, total).is_num()) s.total = xb::arg(a, total).n();
  if (xb::arg(a, text).is_str()) s.text = xb::arg(a, text).s();
  s.no_percentage = xb::arg(a, no_pct).l();
  const xb::Value& colors = xb::arg(a, bars);
  if (colors.is_array() && colors.a()->items.size() >= 2) {
    s.bar1 = kit::from_number(static_cast<long>(colors.a()->items[0].n()));
    s.bar2 = kit::from_number(static_cast<long>(colors.a()->items[1].n()));
  }
  s.kind = xb::arg(a, kind).is_num() ? static_cast<int>(xb::arg(a, kind).n()) : default_kind;
  s.vertical = xb::arg(a, vertical).l();
  return s;
}

[[noreturn]] void no_window(const char* method) {
  xb::throw_error(xb::EG_ARG, "TVMeter necesita una ventana abierta donde dibujarse", method);
}

std::shared_ptr<TVMeter> meter_new(const xb::Args& a) {
  kit::Dialog* d = dialog_in(xb::arg(a, 4));
  if (!d) no_window("NEW");
  TVMeter::Spec s = spec_defaults(a, 2, 3, 10, 11, 14, 16, 17, 2);
  const bool pixels = xb::arg(a, 8).l();
  const int row = static_cast<int>(xb::arg(a, 0).n()), col = static_cast<int>(xb::arg(a, 1).n());
  // Rows and columns become pixels at 14 and 8 per unit: row 2, column 5 gives y 28, x 40.
  s.y = pixels ? row : row * 14;
  s.x = pixels ? col : col * 8;
  if (xb::arg(a, 5).is_num()) s.width = static_cast<int>(xb::arg(a, 5).n());
  if (xb::arg(a, 6).is_num()) s.height = static_cast<int>(xb::arg(a, 6).n());
  // A fresh control id is taken and the canvas is shown; ReDefine instead takes the dialog item's
  // id and position.
  auto m = TVMeter::New(*d, next_control_id(), s);
  m->canvas().show();
  return m;
}

std::shared_ptr<TVMeter> meter_redefine(const xb::Args& a) {
  kit::Dialog* d = dialog_in(xb::arg(a, 3));
  if (!d) no_window("REDEFINE");
  TVMeter::Spec s = spec_defaults(a, 1, 2, 6, 7, 10, 11, 12, 3);
  const int id = static_cast<int>(xb::arg(a, 0).n());
  const kit::Rect at = d->item(id).geometry();
  s.x = at.x;
  s.y = at.y;
  if (at.w > 0) s.width = at.w;
  if (at.h > 0) s.height = at.h;
  return TVMeter::New(*d, id, s);
}

class MeterObject : public xb::Object, public std::enable_shared_from_this<MeterObject> {
 public:
  explicit MeterObject(std::shared_ptr<TVMeter> m) : m_(std::move(m)) {}
  std::string class_name() const override { return "TVMETER"; }
  bool send(const std::string& msg, xb::Args& a, xb::Value& r) override {
    if (msg == "NEW" || msg == "REDEFINE") {
      m_ = msg == "NEW" ? meter_new(a) : meter_redefine(a);
      // The new meter is drawn at its closure's value, and the message returns the object itself.
      m_->Set();
      r = xb::Value::object(shared_from_this());
      return true;
    }
    if (!m_) xb::throw_error(xb::EG_NOMETHOD, "El medidor no ha sido creado (falta New)", msg);
    MeterState& s = m_->state();
    const xb::Value& v = xb::arg(a, 0);
    if (msg == "SET") {
      if (v.is_num()) m_->Set(v.n());
      else m_->Set();
    } else if (msg == "SETTOTAL") {
      m_->SetTotal(v.n());
    } else if (msg == "REFRESH" || msg == "DISPLAY" || msg == "PAINT" || msg == "INITIATE" || msg == "DEFAULT") {
      m_->Refresh();
    } else if (msg == "NTOTAL") {
      r = xb::Value::num(s.total);
    } else if (msg == "_NTOTAL") {
      s.total = v.n();
    } else if (msg == "CTEXT") {
      r = xb::Value::str(s.text);
    } else if (msg == "_CTEXT") {
      s.text = v.s();
      s.per_ant = -1;  // the next Set draws the new text
    } else if (msg == "LPERCENTAGE") {
      r = xb::Value::logical(s.percentage);
    } else if (msg == "_LPERCENTAGE") {
      s.percentage = v.l();
    } else if (msg == "NPERANT") {
      r = xb::Value::num(s.per_ant);
    } else if (msg == "NCLRBAR1") {
      r = xb::Value::num(static_cast<double>(kit::to_number(s.bar1)));
    } else if (msg == "NCLRBAR2") {
      r = xb::Value::num(static_cast<double>(kit::to_number(s.bar2)));
    } else if (msg == "NTIPO") {
      r = xb::Value::num(s.kind);
    } else if (msg == "LVERTICAL") {
      r = xb::Value::logical(s.vertical);
    } else if (msg == "END") {
      // The canvas ends with its dialog.
    } else {
      return false;
    }
    return true;
  }
  std::shared_ptr<TVMeter> m_;
};

}  // namespace

xb::Value meter_object(std::shared_ptr<TVMeter> meter) {
  // A null meter gives an object that waits for New or ReDefine.
  return xb::Value::object(std::make_shared<MeterObject>(std::move(meter)));
}

void register_meter_functions() {
  xb::register_functions({
      {"TVMETER", [](xb::Args&) { return meter_object(nullptr); }},
  });
}

std::shared_ptr<TVMeter> meter_of(const xb::Value& v) {
  if (!v.is_object()) return nullptr;
  // Gives nullptr for non-objects, for objects of other classes and for meters not yet built.
  auto* m = dynamic_cast<MeterObject*>(v.o().get());
  return m ? m->m_ : nullptr;
}

}  // namespace ui
