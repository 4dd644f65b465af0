// What the accounting master options share around the record-card browse
// (BROWFICHA and the chart's BROWFICHA2, reached by name): showing the
// current table with its columns, and the yes/no question of their
// actions.
#pragma once

#include <string>
#include <vector>

namespace accounting {

struct RecordCard {
  std::string routine = "BROWFICHA";
  std::vector<std::string> expressions;  // one per column (field, alias->field, or a closure's variable)
  std::vector<std::string> titles;
  std::string title;
  std::vector<int> search_columns;  // BROWFICHA2 only; empty: every column
};

// Shows the browse over the current work area; returns when it closes.
void show_record_card(const RecordCard& card);

// The actions' question, with "  &Si  " and "  &No  " (title
// "Atención....."): true for Si.
bool ask_si_no(const std::string& message);

}  // namespace accounting
