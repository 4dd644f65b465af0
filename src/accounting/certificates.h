// The reports behind tax certificates: payments to third parties (PAGOS A
// TERCEROS, accounts of kind "P" or "1") and withholdings (RETENCION EN LA
// FUENTE, accounts of kind "R" with a third party, with the taxable base
// each amount stands for), summed per third party and account over a range
// of periods and printed by third party or by account.
#pragma once

#include <optional>
#include <string>

#include "accounting/cents.h"

namespace accounting {

// The taxable base a withheld amount stands for at `percent` (3.5 for
// 3.5 %): the amount over percent/100, without sign; 0 when the percent
// is 0; nullopt when the base passes the limit of amounts.
std::optional<Cents> taxable_base(Cents withheld, double percent);

// TITULO59B: the certificate's title, the four title lines centred when
// any is given, else the standard title.
void TITULO59B();

void ZQCON5C();
void ZQCON5D();
void ZQHCON5C();
void ZQDCON5C();
void ZQFCON5C();

}  // namespace accounting
