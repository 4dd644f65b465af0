// The text-mode painters that older screens and scripts still call: the
// background fill, titled boxes, gauges, an alert box, a vertical bar chart
// and the voucher totals row, all drawn on the kit's text screen
// (kit/text_screen.h). Rows and columns are those of the 80 x 25 screen.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace common {

void LLENAR();
// A non-modal box over the text rectangle (8 x 16 pixels a cell) titled
// `title`, in the system font at size 8; kept in ODLGAXBOX.
void ZQAXBOX(int top, int left, int bottom, int right, const std::string& title);
// The title of the running screen: trimmed TITCUENTA, "-" + trimmed TRATIT
// when that exists.
std::string screen_title();
void ZQCAJA();
// ZQAXBOX from row 5 to the last row - 15 across the screen, with the
// screen's title.
void ZQCAJAPV();
void ZQMOVER();
void CUADROGAUG();
// The gauge bar of a fraction: one "█" per 2 %, the rest "▒", and the
// percentage; true, so it can serve as an index build's progress action.
bool METROINDEX();
bool METROCONTAD(double count, double total);
// With a row: sets the gauge up and returns 0; without: one step more, the
// percentage done.
double DISPGAUGE(const xb::Value& row, const xb::Value& col, const xb::Value& steps, const xb::Value& width);
void MIALERT(const std::vector<std::string>& lines, int row, int col, const std::string& fill_color,
             const std::string& text_color);
// Bars of {value, label} pairs, then a key wait.
void GRAFV1(const xb::Value& values, bool show_values, const std::string& title1, const std::string& title2,
            const std::string& title3);
void ZQTRE();
// Horizontal bars of the parameter table's LEGENDA/VALOR records (default
// "GRAFBAR.DBF"), listed through a work table of this process's own; the
// screen and the caller's work area are as before afterwards.
void GRAFHOR1(const std::string& table, const std::string& title);
// The work table GRAFHOR1 lists its lines through: "zqwor" + process id.
std::string bar_work_table();

}  // namespace common
