// DIR_KEY: the company-folder picker that scripts call, over the company
// catalogue (opened as CONTROL). The script "ZQdir_k.ZQ" shows the
// catalogue; DIR_KEY starts it on the folder the named variable holds and
// stores the folder chosen in that variable.
//
// Called for the company choice (from ZQINI31 or ZQESCOGE) it is titled
// " Empresas ", starts on this terminal's last company when the variable is
// empty, and remembers the choice for the terminal; otherwise it picks the
// company of a consolidated statement's line ("Cuentas del Balance
// Consolidado").
#pragma once

#include <string>

namespace data {

// The folder chosen, or empty when the picker was left without a choice
// (the variable keeps its value then).
std::string DIR_KEY(const std::string& option, const std::string& var);

void register_company_folder_key();

}  // namespace data
