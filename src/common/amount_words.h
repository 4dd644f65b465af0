// Amounts in Spanish words for cheques and invoices: STRNUMEROS and the
// digit helpers it is built from.
//
// The amount is rounded to a whole number; its sign and decimals are not
// written. Groups of the 11 positions are named BILLON(ES) (thousands of
// millions), MILLON(ES) and MIL; 1000 is "UN MIL". An amount of
// 100,000,000,000 or more does not fit in the 11 positions: rather than
// writing the words of a cut amount, STRNUMEROS raises an error
// (EG_NUMOVERFLOW) for the error handler.
#pragma once

#include <string>

namespace common {

// The words, padded with blanks to 160 characters (0 gives 160 blanks).
std::string STRNUMEROS(double amount);

// The words of one digit ('0'-'9'; anything else gives ""), each ending in
// a blank or joined to the next word ("DIECI", "VEINTI").
// A hundreds digit; `next_two` are the two digits after it ("CIEN " before "00").
std::string CENTENAS(char digit, const std::string& next_two);
// A tens digit; `units` is the digit after it. A "1" before "0"-"5" gives
// the whole number ("DIEZ " to "QUINCE "): the units are then not written.
std::string DECENAS(char digit, char units);
// A units digit; `last` is the final position, where "1" is "UNO ".
std::string UNIDADES(char digit, bool last);

void register_amount_words_functions();

}  // namespace common
