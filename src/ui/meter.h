// TVMeter: the program's progress bar. A two-colour gradient bar, a text and
// a percentage, horizontal or vertical, drawn on a kit canvas.
//
// The state (MeterState) is plain data and rules, apart from the widget:
// a value is kept within 0..total; a total of 0 (or less) counts as 1, so
// Set never divides by zero; the bar is redrawn only when the whole
// percentage changes, so a loop may call Set on every record for nothing.
//
// pinta() is the gradient fill both the meter and other screens use: lines
// across the thickness, each channel stepping from the start colour to the
// end colour; kind 2 draws from both edges towards the middle, so the edges
// carry the start colour and the middle the end colour.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/color.h"
#include "kit/dialog.h"
#include "xbase/value.h"

namespace kit {
class Painter;
}

namespace ui {

// The system colours the meter draws its empty part with.
constexpr kit::Color kShadow = kit::rgb(128, 128, 128);
constexpr kit::Color kHighlight = kit::rgb(255, 255, 255);

void pinta(kit::Painter& p, int x, int y, int w, int h, kit::Color start, kit::Color end, int kind,
           bool vertical);

struct MeterState {
  double total = 10;
  std::string text = " ";   // before the percentage
  bool percentage = true;
  bool vertical = false;
  kit::Color bar1 = kit::rgb(0, 0, 128), bar2 = kit::rgb(0, 255, 255);
  int kind = 2;             // gradient kind: 2 symmetric, else linear
  int width = 300, height = 20;

  double value = 0;         // last value set, within 0..total
  double per_ant = 0;       // percentage last drawn (nPerAnt)
  int filled = 0;           // filled length of the last drawing
  int whole = 0;            // whole percentage q of the last drawing
  int draws = 0;            // how many times Set redrew

  double effective_total() const { return total > 0 ? total : 1; }
  // The text shown: text + " " when not blank, then the percentage.
  std::string caption() const;
  // Applies a value; true when the bar must be redrawn.
  bool set(double v);
};

class TVMeter {
 public:
  struct Spec {
    int x = 0, y = 0;          // pixels within the dialog
    int width = 300, height = 20;
    double total = 10;
    std::string text = " ";
    bool no_percentage = false;
    kit::Color bar1 = kit::rgb(0, 0, 128), bar2 = kit::rgb(0, 255, 255);
    int kind = 2;
    bool vertical = false;
    std::function<xb::Value()> value;  // the value closure; default 1
  };

  // Creates the meter as canvas control `id` of `where`.
  static std::shared_ptr<TVMeter> New(kit::Controls& where, int id, const Spec& spec);

  // Set: shows a new value (without one: the value closure's result; NIL
  // counts as 0).
  void Set(double value);
  void Set();
  void SetTotal(double total);
  void Refresh();

  const MeterState& state() const { return s_; }
  MeterState& state() { return s_; }
  kit::Canvas canvas() const { return canvas_; }

 private:
  void paint(kit::Painter& p) const;
  MeterState s_;
  kit::Canvas canvas_;
  std::function<xb::Value()> value_;
};

// The meter as an xBase object: Set, SetTotal, Refresh, nTotal, cText,
// lPercentage, nPerAnt (reads and assignments).
xb::Value meter_object(std::shared_ptr<TVMeter> meter);
// The meter behind an object made by meter_object, or nullptr.
std::shared_ptr<TVMeter> meter_of(const xb::Value& v);

}  // namespace ui
