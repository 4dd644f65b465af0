// The three identity fields of the card forms (memvars MTP_P, MESTR_NOMB,
// MTP_N): their VALIDs and the yellow pick lists that open under a field
// when its code is not one of the field's codes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cards/tax_identity.h"

namespace cards {

// PUTOTRSDLG: a borderless yellow pop-up under the entry field bound to
// `var` with the codes and their texts and an "OK" button. Enter, a double
// click or OK writes the chosen code into `var` and returns it; nothing is
// written when the user closes the list.
std::optional<std::string> PUTOTRSDLG(const std::string& title, const std::vector<IdentityCode>& codes,
                                      const std::string& var);

// The pick lists of person type, name structure and document type.
bool MISUPERTOOLTIP01();
bool MISUPERTOOLTIP02();
bool MISUPERTOOLTIP03();

// The VALIDs: true when the field's variable holds one of its codes,
// after the rules of the field (and the pick list when it did not).
bool VALIDTIPPERS();
bool VALIDESTRNOMB();
bool VALIDTIPNIT();

}  // namespace cards
