// Bills of exchange from a document total: the conversion dialog PANGIRO,
// the split GENGIRO and the pending-table writer ZQRPLTCE.
//
// The bills take their card from XCOD_EFEC (control account) and
// XCTA_EFEC (directory key), their schedule from XPERGIRO (days between
// bills), XNUMGIRO (how many), XINTERES (interest) and XSERIE (series).
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace common {

struct Bill {
  std::string number;  // series + bill (3 digits) + "/" + count (3 digits)
  double amount = 0;
  xb::Value due;       // date
};

// The bills for `total` (interest already added or taken): at least one;
// each the whole part of total / count, the last one the remainder. Due
// dates run one period apart from the issue date: the start-up script's
// _MAS30 (same day of the next month) for 30 days, _MASN otherwise.
std::vector<Bill> split_bills(double total, const xb::Value& issue, int count, int period,
                              const std::string& series);

// GENGIRO(total, issue date): the bills of the dialog's values appended to
// the pending table PDTCOB. False when a bill could not be written.
bool GENGIRO(double total, const xb::Value& issue);

// PANGIRO(total): the conversion dialog; FUERA true when cancelled.
void PANGIRO(double total);

void register_bills_of_exchange();

}  // namespace common
