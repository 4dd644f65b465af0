// The abbreviations dictionary (ZQWOR09.ORG of the program folder, alias
// DICDAT, bag ZQWO09X1 on KEY): keys of two characters name the voucher
// types the journal entry and the journal show.
//
// ZQINI45 edits it in the grid "Abreviaturas". Every terminal holds the
// dictionary open while it works, so the editor first takes it alone: when
// another terminal has it, the editor says so and changes nothing; only
// then does it pack the table and build its index anew.
#pragma once

#include <string>

namespace accounting {

void ZQINI45();
// VALDIC: the key typed (MKEY) is not empty and no other row has it.
bool VALDIC();

void register_abbreviations();

}  // namespace accounting
