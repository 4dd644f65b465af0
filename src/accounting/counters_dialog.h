// The document counters dialog: makes sure the counters table (ZQDOCUM)
// holds every counter slot with its caption, then lets the user set the
// next number of each.
//
// Record n is counter n (see counters/doc_counters.h): slots 1 to 22 are the
// fixed document kinds; slots from 23 hold the further invoice series of
// multi-origin invoicing (MULTIFAC), sales series first, then the
// point-of-sale ones. Slots are found and written by record number only,
// so a counter never moves to another record.
#pragma once

#include <string>
#include <vector>

namespace accounting {

// The caption of each fixed slot (1 to 22), padded with points to 45.
const std::vector<std::string>& fixed_counter_captions();

// A caption padded with points to 45 characters (longer texts are cut).
std::string counter_caption(const std::string& text);

// The further series (captions) and which slots 1 and 2 they rename, from
// the invoice origins table, by the terminal's multi-origin parameters.
struct CounterSlot {
  int slot = 0;
  std::string caption;
  bool pos = false;
};
// False (after telling the user) when multi-origin invoicing is on and the
// origins table holds no series.
bool multi_origin_slots(std::vector<CounterSlot>& slots);

void CONSECUTIVOS();

}  // namespace accounting
