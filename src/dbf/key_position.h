// Going to the n-th row of a work area's logical order: the n-th key of the
// controlling order within its scopes, or record n in natural order. This is
// what a scroll bar's thumb asks for.
//
// Promise: the area ends on a visible row (or at EOF when there is none);
// a position past the end goes to the last row, one below 1 to the first.
// The walk starts from whichever end is nearer, so a position reads at most
// half the logical length of records.
#pragma once

#include <cstdint>

namespace dbf {

class WorkArea;

void go_key_position(WorkArea& area, uint32_t position);

}  // namespace dbf
