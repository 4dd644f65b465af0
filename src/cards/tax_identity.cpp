#include "cards/tax_identity.h"

#include <array>
#include <cctype>

#include "xbase/std_strings.h"

namespace cards {

namespace {

std::string without_chars(std::string_view text, std::string_view drop) {
  std::string out;
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out += c;
  return out;
}

}  // namespace

std::string number_without_suffix(std::string_view number) {
  std::string s = without_chars(number, ".,");
  if (size_t dash = s.find('-'); dash != std::string::npos) s.resize(dash);
  return xb::alltrim_text(s);
}

int check_digit(std::string_view number) {
  static constexpr std::array<int, 15> kWeights = {71, 67, 59, 53, 47, 43, 41, 37, 29, 23, 19, 17, 13, 7, 3};
  // The number's value as VAL reads it: its leading digits.
  const std::string s = number_without_suffix(number);
  std::string digits;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    digits += c;
  }
  if (digits.size() > kWeights.size()) digits.erase(0, digits.size() - kWeights.size());
  digits.insert(0, kWeights.size() - digits.size(), '0');
  int sum = 0;
  for (size_t i = 0; i < kWeights.size(); ++i) sum += (digits[i] - '0') * kWeights[i];
  const int r = sum % 11;
  return r <= 1 ? r : 11 - r;
}

std::string QUITABOBADAS(std::string_view text) { return without_chars(xb::alltrim_text(text), ".,'"); }

std::string number_with_check_digit(std::string_view number) {
  const std::string clean = number_without_suffix(QUITABOBADAS(number));
  if (clean.empty()) return std::string(25, ' ');
  return clean + "-" + std::to_string(check_digit(clean));
}

const std::vector<IdentityCode>& person_types() {
  static const std::vector<IdentityCode> codes = {
      {"J", "si es Persona Jurídica"},
      {"N", "si es Persona Natural"},
  };
  return codes;
}

const std::vector<IdentityCode>& name_structures() {
  static const std::vector<IdentityCode> codes = {
      {"1111", "si tiene dos apellidos y 2 nombres"},
      {"1110", "si tiene dos apellidos y un nombre"},
      {"1011", "si tiene un apellido y dos nombres"},
      {"1010", "si tiene un apellido y un nombre"},
  };
  return codes;
}

const std::vector<IdentityCode>& document_types() {
  static const std::vector<IdentityCode> codes = {
      {"11", "Registro civil de nacimiento"},
      {"12", "Tarjeta de identidad"},
      {"13", "Cédula de ciudadanía"},
      {"21", "Tarjeta de extranjería"},
      {"22", "Cédula de extranjería"},
      {"31", "NIT"},
      {"41", "Pasaporte"},
      {"42", "Tipo de documento extranjero"},
      {"43", "Sin identificación del exterior o para uso definido por la DIAN"},
  };
  return codes;
}

bool is_code_of(const std::vector<IdentityCode>& codes, std::string_view code) {
  const std::string c = xb::alltrim_text(code);
  for (const IdentityCode& k : codes)
    if (c == k.code) return true;
  return false;
}

std::string forced_name_structure(std::string_view person_type, std::string_view structure) {
  const std::string type = xb::upper_text(xb::alltrim_text(person_type));
  if (type.empty() || type == "J") return "0000";
  const std::string s = xb::alltrim_text(structure);
  if (type == "N" && s == "0000") return "1111";
  return std::string(structure);
}

}  // namespace cards
