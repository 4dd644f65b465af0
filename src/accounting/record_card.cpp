/*
 * Builds the argument list of the browse routine named by a RecordCard and calls it, and asks a
 * yes/no question through ui::ALERT.
 */
#include "accounting/record_card.h"

#include "ui/alert.h"
#include "xbase/functions.h"

namespace accounting {

namespace {

using xb::Value;

Value text_list(const std::vector<std::string>& items) {
  std::vector<Value> v;
  for (const auto& i : items) v.push_back(Value::str(i));
  return Value::array(std::move(v));
}

}  // namespace

void show_record_card(const RecordCard& card) {
  // The arguments are an empty first value, the expression list, the titles, the title, two zeros
  // and false; search columns are appended as an eighth argument only when given.
  xb::Args args{Value(),          text_list(card.expressions), text_list(card.titles), Value::str(card.title),
                Value::integer(0), Value::integer(0),           Value::logical(false)};
  if (!card.search_columns.empty()) {
    std::vector<Value> columns;
    for (int c : card.search_columns) columns.push_back(Value::integer(c));
    args.push_back(Value::array(std::move(columns)));
  }
  xb::call_function(card.routine, args);
}

bool ask_si_no(const std::string& message) {
  ui::AlertOptions o;
  o.message = message;
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención.....";
  // ALERT returns 1 for the first button; any other result gives false.
  return ui::ALERT(o) == 1;
}

}  // namespace accounting
