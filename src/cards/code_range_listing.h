// The listing of a range of codes of a card table, printed by the report
// runner from the table's first order.
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace cards {

struct CodeRangeListing {
  std::string report;     // XTEMP
  std::string title;      // TITULO
  std::string condition;  // CONDICION
  int blanks = 20;        // BLANCOS
  std::string kind;       // PREFIJO and M_APLICA
  bool from_top = false;  // the list starts at the first record
};

// The area code is lifted while it runs (the list asks no area's criteria),
// and the table goes back to the order, record and selected area the grid
// showed.
void print_code_range(dbf::WorkArea& listed, const CodeRangeListing& listing);

}  // namespace cards
