#include "common/text_painters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/running_totals.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/text_screen.h"
#include "ui/objects.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using kit::TextColor;
using xb::Value;

kit::TextScreen& S() { return kit::text_screen(); }
constexpr int kLastRow = kit::TextScreen::kRows - 1;

TextColor color(const std::string& spec) { return kit::parse_text_color(spec); }

std::u32string repeat(char32_t c, int n) { return std::u32string(static_cast<size_t>(std::max(n, 0)), c); }

std::string centred(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<size_t>(width));
  const size_t left = (static_cast<size_t>(width) - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(static_cast<size_t>(width) - text.size() - left, ' ');
}

std::string number(double v, int width) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.0f", width, v);
  return b;
}

// The gauge of CUADROGAUG filled to `percent`.
void meter(double percent) {
  percent = std::clamp(percent, 0.0, 100.0);
  const int full = static_cast<int>(percent / 2);
  const TextColor c = color("R/W");
  S().write(14, 13, repeat(U'█', full) + repeat(U'▒', 50 - full), c);
  S().write_text(15, 36, number(percent, 3) + " %", c);
}

struct Gauge {
  int row = 21, col = 41, steps = 1, count = 0;
  int step_width = 20;
};
Gauge& gauge() {
  static Gauge g;
  return g;
}

}  // namespace

void LLENAR() {
  const std::string fill = xb::get_var("G_CARFON").s();
  const TextColor c = color(xb::alltrim_text(xb::get_var("G_COLFRE").s()) + "/" +
                            xb::alltrim_text(xb::get_var("G_COLFON").s()));
  for (int r = 5; r <= kLastRow - 2; ++r) {
    if (fill.empty()) S().fill(r, 0, r, kit::TextScreen::kCols - 1, U' ', c);
    else S().write_text(r, 0, std::string(kit::TextScreen::kCols, fill[0]), c);
  }
}

void ZQAXBOX(int top, int left, int bottom, int right, const std::string& title) {
  constexpr int kCellW = 8, kCellH = 16;
  auto box = ui::make_box();
  box->dialog = std::make_unique<kit::Dialog>("ZQAXBOX", title.empty() ? std::string(" ") : title);
  kit::Dialog& dlg = *box->dialog;
  dlg.set_font("MS Sans Serif", 8);
  dlg.set_position(left * kCellW, top * kCellH);
  dlg.set_size(std::max(right - left, 1) * kCellW, std::max(bottom - top, 1) * kCellH);
  dlg.show();
  xb::declare_public("ODLGAXBOX", ui::box_object(box), true);
}

std::string screen_title() {
  std::string title = xb::alltrim_text(xb::get_var("TITCUENTA").s());
  const Value part = xb::get_var("TRATIT");  // a released variable reads NIL: no part
  if (part.is_str()) title += "-" + xb::alltrim_text(part.s());
  return title;
}

void ZQCAJA() { S().write_text(5, 0, centred(screen_title(), kit::TextScreen::kCols), color("N/BG")); }

void ZQCAJAPV() {
  ZQAXBOX(5, 0, kLastRow - 15, kit::TextScreen::kCols - 1, "");
  S().write_text(5, 0, centred(screen_title(), kit::TextScreen::kCols), {});
}

void ZQMOVER() {
  const int line = static_cast<int>(xb::get_var("CONTLIN").n());
  assign_or_publish("CONTLIN", Value::integer(xb::get_var("MENUH").n() == 6 ? line - 1 : line + 1));
  if (xb::alltrim_text(xb::get_var("G_APL").s()) == "BAN") return;
  dbf::WorkArea* w = dbf::workareas().current();
  const std::string item = w ? field_value(*w, "NO_PARTE").s() : std::string();
  S().write_text(21, 12, BUSNOMIN(item).substr(0, 23), {});
}

void CUADROGAUG() {
  S().fill(13, 12, 16, 63, U' ', color("W/W"));
  S().frame(13, 12, 16, 63, true, color("N/W"));
}

bool METROINDEX() {
  dbf::WorkArea* w = dbf::workareas().current();
  const double total = w ? w->record_count() : 0;
  meter(total > 0 ? w->recno() / total * 100 : 0);
  return true;
}

bool METROCONTAD(double count, double total) {
  meter(total > 0 ? count / total * 100 : 0);
  return true;
}

double DISPGAUGE(const Value& row, const Value& col, const Value& steps, const Value& width) {
  Gauge& g = gauge();
  if (row.is_num()) {
    g.row = static_cast<int>(row.n());
    g.col = col.is_num() ? static_cast<int>(col.n()) : 0;
    g.steps = steps.is_num() && steps.n() >= 1 ? static_cast<int>(steps.n()) : 1;
    g.count = 0;
    const int w = width.is_num() && width.n() > 0 ? static_cast<int>(width.n()) : 20;
    g.step_width = w / g.steps;
    S().write(g.row, g.col, repeat(U'█', w), color("N+/W"));
    return 0;
  }
  g.count = std::min(g.count + 1, g.steps);
  S().write(g.row, g.col, repeat(U'■', g.step_width * g.count), color("G+/B+"));
  return 100.0 / g.steps * g.count;
}

void MIALERT(const std::vector<std::string>& lines, int row, int col, const std::string& fill_color,
             const std::string& text_color) {
  int width = 0;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()));
  if (col + width > 77)
    kit::msg_alert("Texto excede los 70 caracteres; o las coordenadas no corresponden.", "Atención");
  const int bottom = row + static_cast<int>(lines.size()) + 3, right = col + width + 3;
  const auto saved = S().save(0, 0, kLastRow, kit::TextScreen::kCols - 1);
  S().fill(row, col, bottom, right, U' ', color(fill_color));
  S().frame(row, col, bottom, right, true, color(text_color));
  for (size_t i = 0; i < lines.size(); ++i)
    S().write_text(row + 1 + static_cast<int>(i), col + 2, centred(lines[i], width), color(text_color));
  // The box stays until a key is pressed, then the screen is as before.
  S().show();
  kit::wait_key();
  S().restore(saved);
}

void GRAFV1(const Value& values, bool show_values, const std::string& title1, const std::string& title2,
            const std::string& title3) {
  static const std::u32string kFills = U"ð▒▓█▄Ýð┼╬*X+";
  std::vector<std::pair<double, std::string>> bars;
  if (values.is_array())
    for (const Value& v : values.a()->items)
      if (v.is_array() && !v.a()->items.empty())
        bars.emplace_back(v.a()->items[0].n(), v.a()->items.size() > 1 ? v.a()->items[1].s() : std::string());
  const TextColor c;
  S().clear();
  double largest = 0;
  for (const auto& b : bars) largest = std::max(largest, b.first);
  for (int i = 0; i <= 5; ++i) S().write_text(1 + 4 * i, 0, number(largest - largest / 5 * i, 4), c);
  for (int r = 1; r <= 20; ++r) S().write(r, 5, U"│", c);
  S().write(21, 5, U"└" + repeat(U'─', 72), c);
  const int width = bars.empty() ? 0 : 60 / static_cast<int>(bars.size());
  for (size_t i = 0; i < bars.size() && width > 0; ++i) {
    const int left = 6 + static_cast<int>(i) * width;
    const int height = largest > 0 ? static_cast<int>(std::max(bars[i].first, 0.0) * 20 / largest) : 0;
    const char32_t fill = kFills[i % kFills.size()];
    if (height > 0) S().fill(21 - height, left, 20, left + width - 1, fill, c);
    S().write_text(22, left, bars[i].second.substr(0, static_cast<size_t>(width)), c);
    if (show_values) S().write_text(20 - height, left, number(bars[i].first, 3), c);
  }
  S().write_text(23, 0, centred(title1, kit::TextScreen::kCols), c);
  S().write_text(24, 0, centred(title2, kit::TextScreen::kCols), c);
  S().write_text(0, 0, centred(title3, kit::TextScreen::kCols), c);
  S().show();
  kit::wait_key();
}

void ZQTRE() {
  const std::string apl = xb::alltrim_text(xb::get_var("XAPL").s());
  if (apl != "CON" && apl != "BAN" && apl != "TCO") return;
  S().write_text(kLastRow - 3, 0, totals_row(), {});
}

}  // namespace common
