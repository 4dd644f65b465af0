// An independent checker of a company's ledger, written from the rules of
// the books and sharing no code with the posting routine: it reads the
// chart, the balance files and the period journal through the table engine
// only, and rebuilds every balance from the journal lines in exact cents.
//
// Rules checked (period 01):
// - each card's debits and credits equal the sums of the journal lines on
//   its code or, for a group (code ending in "."), on every code below it;
// - each group's debits and credits equal those of its direct children
//   plus the lines on the group itself;
// - each voucher sums to 0 in the journal, except those named as holding
//   dropped sub-ledger lines; over the others debits equal credits;
// - the balance files of periods 00 and 01 hold the same number of records.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace ledgertest {

// The faults found in the company folder `folder` ("EMP/"); empty when the
// ledger is sound.
std::vector<std::string> check_ledger(const std::string& folder, const std::set<std::string>& keys_with_dropped_lines);

}  // namespace ledgertest
