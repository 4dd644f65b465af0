// The registration table of the shared helpers that every area calls by
// name: document counters, account levels and lookups, core tables and
// utilities, voucher running totals and the text-form record screens.
#pragma once

namespace common {

void register_helper_routines();

}  // namespace common
