// The card of an accounting account ("Cuenta de Contabilidad"): the
// dialog that adds and modifies the chart's accounts.
//
// It edits the entry variables MCODIGO (20), MNOMBRE (the name's width),
// MMARCA_APL (G1), MTIPO_CTA (the kind's letter), MMARCA_TIP (G2), MPOR_RET
// and MVALOR, which the caller declares; the kind is chosen by its name.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace accounting {

// The seven kinds of account: the letter stored in TIPO_CTA and its name.
struct AccountKind {
  const char* letter;
  const char* name;
};
const std::vector<AccountKind>& account_kinds();
// The kind's name of a letter ("Normal" for blank or an unknown letter) and
// the letter of a name.
std::string account_kind_name(const std::string& letter);
std::string account_kind_letter(const std::string& name);

// Declares the entry variables as privates of the running routine, empty.
void declare_card_variables();

// Shows the card in mode "N" (new) or "M" (modify); `code_ok` validates
// the code when its field is left and again on Aceptar. True when
// accepted; on Cancelar LCANCCON is set true.
bool FICHACON(const std::string& mode, const std::function<bool()>& code_ok);

}  // namespace accounting
