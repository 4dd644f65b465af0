// Cards created from the document screens when the code typed is unknown:
// an accounting account (NEWCODCONT, the chart's own card) and a customer or
// supplier card (NEWCODCXC, which the commercial documents' account checks
// call by name).
#pragma once

#include <string>

namespace cards {

// Runs the chart's add (ZQINCCON) for `account` on the balances of the last
// open period; true when the account is in the chart afterwards.
bool NEWCODCONT(const std::string& account);
// Runs the card add (ZQINCCOB, "Creación de Ficha") of kind "C" or "P" on
// `account`, `key` and `name`. Returns the key of the card written (the
// user may have typed another), empty when none was; the card's name goes
// to XNOM_PROV_CLI.
std::string NEWCODCXC(const std::string& account, const std::string& key, const std::string& name,
                      const std::string& kind);

void register_on_the_fly_routines();

}  // namespace cards
