// The page of document lines that the old line screens show on the text
// screen: lines of the work table BUFFER, `per_page` to a page, numbered
// from 1, with the item, quantity and unit cost of each, under a heading
// "Página n de m".
#pragma once

#include "dbf/work_area.h"

namespace common {

// The lines a page shows per screen: NUME_LINEA when it is a number from
// 1 to 15, else 10.
int lines_per_page();

// Shows the last page of `buffer`'s lines; returns the number of the first
// line shown (0 when there are none). The record pointer is kept.
long show_last_line_page(dbf::WorkArea& buffer, int per_page);

}  // namespace common
