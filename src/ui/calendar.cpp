#include "ui/calendar.h"

#include <cstdio>

#include "kit/painter.h"
#include "ui/registration.h"
#include "xbase/functions.h"
#include "xbase/dates.h"
#include "xbase/settings.h"

namespace ui {

const std::array<const char*, 12> kMonthNames = {
    "Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
    "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};

namespace {

constexpr int kCommonDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kGridW = 168, kGridH = 132, kGap = 8, kLeft = 12, kTop = 78;
constexpr int kCellW = 24, kCellH = 16, kTitleH = 20, kWeekH = 16;
constexpr kit::Color kNavy = kit::rgb(0, 0, 88);
constexpr kit::Color kGreen = kit::rgb(0, 128, 0);

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in(int year, int month) { return month == 2 && leap(year) ? 29 : kCommonDays[month - 1]; }

// Monday-first column of the first day of the month (0..6). The day number
// is the Julian day number, whose remainder by 7 is 0 on a Monday.
int first_column(int year, int month) { return xb::ymd_to_day(year, month, 1) % 7; }

}  // namespace

int NDIASMES(int32_t date) {
  if (date == 0) return 0;
  int y, m, d;
  xb::day_to_ymd(date, y, m, d);
  if (m == 2) return xb::ymd_to_day(y, 2, 29) != 0 ? 29 : 28;
  return kCommonDays[m - 1];
}

int LASTDAYOM(const xb::Value& v) {
  if (v.is_date()) {
    int y, m, d;
    xb::day_to_ymd(v.d() != 0 ? v.d() : xb::today(), y, m, d);
    return days_in(y, m);
  }
  if (v.is_num()) {
    const double n = v.n();
    if (n >= 1 && n <= 12 && n == static_cast<int>(n)) return kCommonDays[static_cast<int>(n) - 1];
  }
  return 0;
}

// ---- the dialog -------------------------------------------------------------

namespace {
CalendarDialog* g_current = nullptr;
}  // namespace

CalendarDialog* CalendarDialog::current() { return g_current; }

CalendarDialog::CalendarDialog() {
  selected_ = xb::today();
  int y, m, d;
  xb::day_to_ymd(selected_, y, m, d);
  char day[8];
  std::snprintf(day, sizeof day, "%02d", d);
  header_ = std::string(kMonthNames[m - 1]) + " " + day + " de " + std::to_string(y);
  for (int i = 0; i < 12; ++i) grids_[i] = {y, i + 1, xb::ymd_to_day(y, i + 1, 1)};
}

std::string CalendarDialog::year_text() const { return std::to_string(grids_[0].year); }

void CalendarDialog::REVISAMES() {
  int y, m, d;
  xb::day_to_ymd(xb::today(), y, m, d);
  for (int i = 0; i < 12; ++i) grids_[i] = {y, i + 1, i + 1 == m ? xb::today() : xb::ymd_to_day(y, i + 1, 1)};
  focused_ = m - 1;
  refresh();
}

void CalendarDialog::HOYDIA() { REVISAMES(); }

void CalendarDialog::move_year(int delta) {
  for (auto& g : grids_) {
    g.year += delta;
    int y, m, d;
    xb::day_to_ymd(g.day, y, m, d);
    // 29 February becomes the 28th in a common year.
    g.day = xb::ymd_to_day(g.year, g.month, std::min(d, days_in(g.year, g.month)));
  }
  refresh();
}

void CalendarDialog::ANOATRAS() { move_year(-1); }
void CalendarDialog::ANOADELANTE() { move_year(1); }

void CalendarDialog::MESATRAS(int i) {
  Grid& g = grids_[i];
  if (--g.month == 0) g.month = 12, --g.year;
  g.day = xb::ymd_to_day(g.year, g.month, 1);
  focused_ = i;
  refresh();
}

void CalendarDialog::MESADELANTE(int i) {
  Grid& g = grids_[i];
  if (++g.month == 13) g.month = 1, ++g.year;
  g.day = xb::ymd_to_day(g.year, g.month, 1);
  focused_ = i;
  refresh();
}

void CalendarDialog::click_day(int i, int day_of_month) {
  Grid& g = grids_[i];
  if (day_of_month < 1 || day_of_month > days_in(g.year, g.month)) return;
  g.day = xb::ymd_to_day(g.year, g.month, day_of_month);
  selected_ = g.day;
  focused_ = i;
  header_ = "Fecha seleccionada:\n" + xb::day_to_text(selected_);
  refresh();
}

void CalendarDialog::refresh() {
  if (!dlg_) return;
  year_label_.set_text(year_text());
  header_label_.set_text(header_);
  for (auto& c : canvases_) c.repaint();
}

void CalendarDialog::paint_grid(int i, kit::Painter& p) const {
  const Grid& g = grids_[i];
  const int w = p.width(), h = p.height();
  p.fill(0, 0, w, h, kit::rgb(255, 255, 255));
  p.gradient(0, 0, w, kTitleH, kit::rgb(0, 0, 128), kit::rgb(70, 110, 190), true);
  p.set_font("Ms Sans Serif", 12, true);
  const std::string title = std::string(kMonthNames[g.month - 1]) + " " + std::to_string(g.year);
  const kit::Color white = kit::rgb(255, 255, 255);
  p.text((w - p.text_width(title)) / 2, (kTitleH - p.text_height()) / 2, title, white);
  p.text(6, (kTitleH - p.text_height()) / 2, "<", white);
  p.text(w - 6 - p.text_width(">"), (kTitleH - p.text_height()) / 2, ">", white);
  static const char* week[7] = {"Lu", "Ma", "Mi", "Ju", "Vi", "Sá", "Do"};
  p.set_font("Ms Sans Serif", 11, true);
  const int x0 = (w - 7 * kCellW) / 2;
  for (int c = 0; c < 7; ++c)
    p.text(x0 + c * kCellW + (kCellW - p.text_width(week[c])) / 2, kTitleH + 1, week[c],
           c == 6 ? kit::rgb(160, 0, 0) : kNavy);
  p.line(x0, kTitleH + kWeekH - 1, x0 + 7 * kCellW, kTitleH + kWeekH - 1, kit::rgb(160, 160, 160));
  p.set_font("Ms Sans Serif", 11);
  int y_, m_, selected_day;
  xb::day_to_ymd(g.day, y_, m_, selected_day);
  const int32_t today = xb::today();
  const int first = first_column(g.year, g.month);
  for (int d = 1; d <= days_in(g.year, g.month); ++d) {
    const int cell = first + d - 1;
    const int x = x0 + (cell % 7) * kCellW, y = kTitleH + kWeekH + (cell / 7) * kCellH;
    const std::string t = std::to_string(d);
    kit::Color ink = cell % 7 == 6 ? kit::rgb(160, 0, 0) : kit::rgb(0, 0, 0);
    if (d == selected_day) {
      p.fill(x + 1, y, kCellW - 2, kCellH, kGreen);
      ink = white;
    }
    if (xb::ymd_to_day(g.year, g.month, d) == today) p.rect(x + 1, y, kCellW - 2, kCellH, kit::rgb(200, 0, 0));
    p.text(x + (kCellW - p.text_width(t)) / 2, y + (kCellH - p.text_height()) / 2, t, ink);
  }
  p.rect(0, 0, w, h, i == focused_ ? kNavy : kit::rgb(160, 160, 160), i == focused_ ? 2 : 1);
}

void CalendarDialog::click_grid(int i, int x, int y) {
  const Grid& g = grids_[i];
  if (y < kTitleH) {
    if (x < kGridW / 4) MESATRAS(i);
    else if (x > kGridW * 3 / 4) MESADELANTE(i);
    return;
  }
  if (y < kTitleH + kWeekH) return;
  const int x0 = (kGridW - 7 * kCellW) / 2;
  if (x < x0 || x >= x0 + 7 * kCellW) return;
  const int cell = (y - kTitleH - kWeekH) / kCellH * 7 + (x - x0) / kCellW;
  click_day(i, cell - first_column(g.year, g.month) + 1);
}

int32_t CalendarDialog::run() {
  xb::settings().date_format = "dd-mm-yyyy";
  kit::Dialog dlg("CALEND2", "Calendario");
  dlg_ = &dlg;
  CalendarDialog* outer = g_current;
  g_current = this;
  struct Restore {
    CalendarDialog* self;
    CalendarDialog* outer;
    ~Restore() {
      self->dlg_ = nullptr;
      g_current = outer;
    }
  } restore{this, outer};

  dlg.set_font("Ms Sans Serif", 13);
  const int width = kLeft * 2 + 4 * kGridW + 3 * kGap;
  const int height = kTop + 3 * kGridH + 2 * kGap + 56;
  dlg.default_size(width, height);
  dlg.set_colors(kit::rgb(0, 0, 0), kit::rgb(236, 233, 216));

  header_label_ = dlg.say(105, header_);
  header_label_.set_font("Ms Sans Serif", 13, true);
  header_label_.set_colors(kNavy, kit::rgb(236, 233, 216));
  header_label_.place(kLeft, 10, 220, 36);

  kit::Button back = dlg.bitmap_button(113, "Retrocede", "<<", [this] { ANOATRAS(); });
  back.set_tooltip("Año anterior");
  back.place(width / 2 - 110, 14, 36, 30);
  year_label_ = dlg.say(106, year_text()).center();
  year_label_.set_font("Ms Sans Serif", 24, true);
  year_label_.set_colors(kNavy, kit::rgb(236, 233, 216));
  year_label_.place(width / 2 - 70, 10, 140, 36);
  kit::Button next = dlg.bitmap_button(114, "Avanza", ">>", [this] { ANOADELANTE(); });
  next.set_tooltip("Año siguiente");
  next.place(width / 2 + 74, 14, 36, 30);
  dlg.line(701).place(kLeft, kTop - 14, width - 2 * kLeft, 2);

  for (int i = 0; i < 12; ++i) {
    kit::Canvas c = dlg.canvas(120 + i);
    c.place(kLeft + (i % 4) * (kGridW + kGap), kTop + (i / 4) * (kGridH + kGap), kGridW, kGridH);
    c.on_paint([this, i](kit::Painter& p) { paint_grid(i, p); });
    c.on_click([this, i](int x, int y) { click_grid(i, x, y); });
    c.set_tooltip(kMonthNames[i]);
    canvases_[i] = c;
  }
  dlg.line(702).place(kLeft, height - 48, width - 2 * kLeft, 2);
  dlg.button(110, "&Hoy", [this] { HOYDIA(); }).place(width - 2 * kLeft - 190, height - 38, 90, 28);
  dlg.button(200, "&Salir", [&dlg] { dlg.end(1); }).cancel().place(width - kLeft - 90, height - 38, 90, 28);
  dlg.on_init([this] { REVISAMES(); });
  REVISAMES();
  dlg.activate();
  return selected_;
}

int32_t MICALENDAR() {
  CalendarDialog cal;
  return cal.run();
}

}  // namespace ui

namespace ui {

void register_calendar_functions() {
  xb::register_functions({
      {"MICALENDAR", [](xb::Args&) { return xb::Value::date(MICALENDAR()); }},
      {"NDIASMES", [](xb::Args& a) { return xb::Value::integer(NDIASMES(xb::arg(a, 0).d())); }},
      {"LASTDAYOM", [](xb::Args& a) { return xb::Value::integer(LASTDAYOM(xb::arg(a, 0))); }},
  });
}

}  // namespace ui
