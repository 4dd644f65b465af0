#include "text_screens/text_painters.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/running_totals.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/text_screen.h"
#include "ui/objects.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using kit::TextColor;
using xb::Value;

kit::TextScreen& S() { return kit::text_screen(); }
constexpr int kLastRow = kit::TextScreen::kRows - 1;

TextColor color(const std::string& colours) { return kit::parse_text_color(colours); }

std::u32string repeat(char32_t c, int n) { return std::u32string(static_cast<size_t>(std::max(n, 0)), c); }

std::string centred(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<size_t>(width));
  const size_t left = (static_cast<size_t>(width) - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(static_cast<size_t>(width) - text.size() - left, ' ');
}

std::string number(double v, int width) { return xb::format_number_plain(v, 0, width); }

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
  ZQAXBOX(5, 0, kLastRow - 15, kit::TextScreen::kCols - 1, screen_title());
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

std::string bar_work_table() { return "zqwor" + std::to_string(::getpid()) + ".dbf"; }

void GRAFHOR1(const std::string& table, const std::string& title) {
  const std::string file = xb::alltrim_text(table).empty() ? "GRAFBAR.DBF" : xb::alltrim_text(table);
  std::error_code ec;
  if (!std::filesystem::exists(dbf::resolve_file(file, ".dbf"), ec)) {
    const auto saved = S().save(23, 10, 23, 44);
    S().write_text(23, 10, "ARCHIVO DE PARAMETROS NO ENCONTRADO", {});
    S().show();
    xb::inkey(true, 2);  // a key cuts the notice short
    S().restore(saved);
    return;
  }
  const auto screen = S().save(0, 0, kLastRow, kit::TextScreen::kCols - 1);
  std::vector<std::pair<std::string, double>> bars;
  {
    OpenedTable params(file, "GRAFBAR");
    if (!params.ok()) return;
    dbf::WorkArea& w = params.area();
    for (w.go_top(); !w.eof(); w.skip(1))
      bars.emplace_back(field_value(w, "LEGENDA").s(), field_value(w, "VALOR").n());
  }
  double low = 0, high = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    low = i ? std::min(low, bars[i].second) : bars[i].second;
    high = i ? std::max(high, bars[i].second) : bars[i].second;
  }
  S().clear();
  S().frame(0, 0, 19, kit::TextScreen::kCols - 1, false, {});
  for (int col : {9, 42, 75}) S().write(20, col, U"|", {});
  S().write_text(21, 5, number(low, 5), {});
  S().write_text(21, 39, number(high - low, 5), {});
  S().write_text(21, 70, number(high, 5), {});
  S().frame(22, 0, 24, kit::TextScreen::kCols - 1, true, {});
  const std::string heading = title.empty() ? "PULSE LAS TECLAS CURSOR DEL CURSOR VER OTRA ZONA " : title;
  S().write_text(23, 1, centred(heading, kit::TextScreen::kCols - 2), {});

  // One line a bar: the legend, the bar (the shade the table keeps as its
  // byte 0xB0) and the value.
  const std::string work = bar_work_table();
  dbf::Table::create(dbf::resolve_file(work, ".dbf"), {{"LINEA", 'C', 77, 0, 0}});
  {
    OpenedTable lines(work, "ZQWOR");
    if (lines.ok()) {
      dbf::WorkArea& w = lines.area();
      int row = 1;
      for (const auto& [legend, value] : bars) {
        const int length = high == low ? 1 : static_cast<int>((value - low) / (high - low) * 65 + 1);
        const std::string label = (legend + std::string(7, ' ')).substr(0, 7) + " ";
        const std::string amount = number(value, 4);
        append_record(w);
        put_field(w, "LINEA", Value::str(label + std::string(static_cast<size_t>(length), '\xB0') + amount));
        if (row <= kLastRow - 6) {
          S().write_text(row, 1, label, {});
          S().write(row, 9, repeat(U'░', length), {});
          S().write_text(row++, 9 + length, amount, {});
        }
      }
      w.unlock_all();
      w.go_top();
      S().show();
      if (xb::function_exists("EDITOR")) {
        const Value column =
            Value::array({Value::str(""), Value::str("LINEA"), Value(), Value(), Value::integer(77)});
        xb::call_function("EDITOR", {Value::integer(1), Value::integer(1), Value::integer(kLastRow - 6),
                                     Value::integer(78), Value(), Value(), Value(), Value::array({column})});
      } else {
        kit::wait_key();
      }
    }
  }
  std::filesystem::remove(xb::resolve_path(work), ec);
  S().restore(screen);
}

}  // namespace common
