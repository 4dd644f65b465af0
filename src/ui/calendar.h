// The calendar dialog MICALENDAR (twelve month grids of one year, year
// navigation, a button back to today) and the small date helpers NDIASMES
// and LASTDAYOM.
//
// CalendarDialog keeps the grids' state apart from the painting, so the
// handlers (REVISAMES, ANOATRAS, ANOADELANTE, MESATRAS, MESADELANTE,
// HOYDIA) and a click on a day can be driven and checked without a screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/dialog.h"
#include "xbase/value.h"

namespace ui {

extern const std::array<const char*, 12> kMonthNames;  // "Enero" ... "Diciembre"

// Days in the date's month; 0 for a blank date.
int NDIASMES(int32_t date);
// A date: the days of its month (a blank date: today's month); a month
// number 1..12: its days in a common year; anything else 0.
int LASTDAYOM(const xb::Value& date_or_month);

class CalendarDialog {
 public:
  struct Grid {
    int year = 0, month = 0;  // month 1..12
    int32_t day = 0;          // the day the grid shows selected
  };

  CalendarDialog();
  // Shows the dialog; returns the last date clicked, or today.
  int32_t run();

  // The handlers.
  void REVISAMES();
  void ANOATRAS();
  void ANOADELANTE();
  void MESATRAS(int grid);  // grid 0..11
  void MESADELANTE(int grid);
  void HOYDIA();
  // A click on a day of a grid: it becomes the returned date.
  void click_day(int grid, int day_of_month);

  const Grid& grid(int i) const { return grids_[i]; }
  int focused_grid() const { return focused_; }
  int32_t selected() const { return selected_; }
  std::string header_text() const { return header_; }
  std::string year_text() const;

  // The dialog open now, or nullptr (for the scripted user's hands).
  static CalendarDialog* current();

 private:
  void refresh();
  void move_year(int delta);
  void paint_grid(int i, class kit::Painter& p) const;
  void click_grid(int i, int x, int y);

  std::array<Grid, 12> grids_{};
  int focused_ = 0;
  int32_t selected_ = 0;
  std::string header_;
  kit::Dialog* dlg_ = nullptr;
  std::array<kit::Canvas, 12> canvases_{};
  kit::Say year_label_, header_label_;
};

int32_t MICALENDAR();

}  // namespace ui
