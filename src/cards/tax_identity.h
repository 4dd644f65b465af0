// Tax identities of the third party directory: the check digit of a tax
// number (the rule the Colombian tax authority publishes), the cleaning of
// document numbers, and the codes of person type, name structure and
// identity document type. Pure text rules: no tables, no screens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cards {

// The number's text before its check-digit suffix: "." and "," removed,
// cut at the first "-", trimmed.
std::string number_without_suffix(std::string_view number);

// The check digit (0..9) of a tax number: the leading digits of
// number_without_suffix taken as 15 digits with leading zeros (the last 15
// when longer), weighted 71, 67, 59, 53, 47, 43, 41, 37, 29, 23, 19, 17,
// 13, 7, 3 from the left; r = sum mod 11; 0 or 1 when r is, else 11 - r.
int check_digit(std::string_view number);

// QUITABOBADAS: trimmed, without ".", "," and "'".
std::string QUITABOBADAS(std::string_view text);

// The cleaned number with "-" and its check digit (any suffix replaced);
// 25 blanks for an empty number.
std::string number_with_check_digit(std::string_view number);

// One code of an identity field and its pick-list text.
struct IdentityCode {
  const char* code;
  const char* text;
};
const std::vector<IdentityCode>& person_types();     // TP_P: J, N
const std::vector<IdentityCode>& name_structures();  // ESTR_NOMB: 0000 and the four of a natural person
const std::vector<IdentityCode>& document_types();   // TP_N: the nine types
bool is_code_of(const std::vector<IdentityCode>& codes, std::string_view code);

// The name structure a person type imposes on `structure`: a legal person
// (J) or an unknown type (blank) always "0000"; a natural person (N) left
// with "0000" gets "1111"; otherwise unchanged.
std::string forced_name_structure(std::string_view person_type, std::string_view structure);

}  // namespace cards
