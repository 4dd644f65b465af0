// The registration table of the shared helpers that every area calls by
// name: account levels and lookups, core tables and utilities, dates in
// words, record sets and voucher running totals.
#pragma once

namespace common {

void register_helper_routines();

}  // namespace common
