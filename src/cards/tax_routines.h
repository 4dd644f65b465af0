// The tax-identity routines the forms and scripts call by name.
#pragma once

#include <string>

namespace cards {

// CALCULADIGV: the check digit of `number` as one character, also left in
// CDIGVERIF; when the number carried a "-" suffix, MDIREC4 gets the number
// without it.
std::string CALCULADIGV(const std::string& number);

// NUMNITCONDV: the number with "-" and its check digit; a natural person's
// (MTP_P "N") unchanged; an empty one gives 25 blanks after telling the
// user to type it.
std::string NUMNITCONDV(const std::string& number);

void register_tax_routines();

}  // namespace cards
