// Radio-choice dialogs that replace the old text menus: a list of items, one
// preselected, chosen with "&OK"; Esc gives 0.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace common {

struct RadioChoice {
  std::vector<std::string> items;
  std::string title;
  int row = 0, column = 0;  // text units; 0: centred
  std::string var;          // receives the chosen item ("" : none)
  int length = 0;           // characters of the item stored (0: all)
  int forced = 0;           // preselected item when not 0
};

// The dialog alone: the chosen item number, 0 when closed with Esc.
int choose_item(const RadioChoice& c, bool wider);

// With a variable, MENUTO opens only when its field was left with Enter;
// F2-F12 are cleared meanwhile. Result: the choice number when there is no
// variable, otherwise true.
xb::Value MENUTO(const RadioChoice& c);
xb::Value MENUTO2(const RadioChoice& c);

}  // namespace common
