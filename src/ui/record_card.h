// The record card: a grid of the current work area inside a one-page
// folder, with the buttons that start the add, modify and delete actions of
// the area that owns the table (card_actions.h), a text search and Salir.
//
// BROWFICHA is the general card; BROWFICHA2 the chart-of-accounts card:
// no decorative picture and no right-click card, the search offers only
// the columns it is given, rows are coloured by the account's mark while
// the chart option ZQCON31 runs, and after a delete the grid stands on the
// row that took the deleted row's place, or on the new last row when the
// last one went.
//
// Columns come from expression texts: a text that evaluates to a closure
// gives the cell through it, any other text is compiled (a field, an
// aliased field, any expression). Numeric columns are right-aligned with
// the picture "@ 999,999,999,999.99". The column whose expression is a
// term of an order's key is that order's index column: its heading stands
// out while the order controls the table. The general card pans sideways
// when asked (horizontal_scroll); the chart card never does.
//
// While the card is open the privates AOSAY and AOGET (empty arrays) exist
// for the actions' card dialogs. The card runs modally; the actions run
// while it stays open and the card only re-reads the table afterwards.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct RecordCard {
  std::vector<std::string> expressions;
  std::vector<std::string> titles;
  std::string title;
  bool chart = false;            // BROWFICHA2
  bool horizontal_scroll = false;
  std::vector<int> search_columns;  // from 1; empty: every column
};

// Shows the card over the current work area; returns when Salir closes it.
void show_record_card(const RecordCard& card);



}  // namespace ui
