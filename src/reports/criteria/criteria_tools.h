// What the criteria handlers share: the bound value of a filter clause,
// the "Criterios de Impresión" dialogs, the choice lists and the prompt.
//
// A filter clause never holds a typed value as text: the value goes into a
// public variable that lives until the next report sets it again, and the
// clause names that variable. A typed "]" or quote is then only ever
// compared, never run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "xbase/value.h"

namespace reports {

// Publishes `value` under `var` and returns " .AND. " + field + op + var.
std::string bound_clause(const std::string& field, const std::string& op, const std::string& var,
                         const xb::Value& value);

// SAL_CRI trimmed: the user's extra criterion.
std::string user_criterion();

// The working date (G_FECHA), else today.
xb::Value working_date();
// A date as the report titles show it (dd-mm-yyyy).
std::string date_text(const xb::Value& d);

// A radio choice in the style of the old text menus; 0 when left with Esc.
int choose(const std::string& title, const std::vector<std::string>& items);

// Declares the public if it does not exist yet or holds another type.
void ensure_public(const std::string& name, const xb::Value& start);

// The prompt dialog over rows {label, var[,picture]} with an optional F4
// group per row; false when the user cancelled.
struct PromptRow {
  std::string label;
  std::vector<std::string> fields;  // "VAR" or "VAR,picture"
  std::string group;
};
bool prompt(const std::string& title, const std::vector<PromptRow>& rows, int width = 0, int row = 0,
            int column = 0);

// A "Criterios de Impresión - " dialog of radio groups and fields.
class CriteriaForm {
 public:
  explicit CriteriaForm(std::string subtitle) : subtitle_(std::move(subtitle)) {}
  // A group of options bound to the number `*choice` (from 1).
  void radio(const std::string& label, const std::vector<std::string>& options, xb::Value* choice,
             int enabled_when_choice_of = 0, int enabled_value = 0);
  // A field bound to a variable; `enabled_when` as above. A field with an
  // empty label sits beside the one before it (a "Desde/Hasta" pair).
  void field(const std::string& label, const std::string& var, const std::string& picture = {},
             int enabled_when_choice_of = 0, int enabled_value = 0);
  // A labelled field on the same row as the one before it.
  void field_beside(const std::string& label, const std::string& var, const std::string& picture = {});
  // F4 in the field of `var` opens the lookup of that group.
  void lookup(const std::string& var, const std::string& group) { lookups_.push_back({var, group}); }
  // Shows it; true after "&Aceptar". LCANCSELE says the same.
  bool run();
  std::string title() const { return "Criterios de Impresión - " + subtitle_; }

 private:
  struct Item {
    bool is_radio;
    std::string label;
    std::vector<std::string> options;
    xb::Value* choice;
    std::string var, picture;
    int when_of, when_value;
    bool beside = false;
  };
  std::string subtitle_;
  std::vector<Item> items_;
  std::vector<std::pair<std::string, std::string>> lookups_;
};

// Selects the alias (when open) and puts the index file named by the
// variable `index_var` (a public holding its path) in charge.
void use_index(const std::string& alias, const std::string& index_var);

}  // namespace reports
