// The ledger's reports and their parts, registered by name: the menu, the
// report runner (which calls the parts ZQH/ZQD/ZQP/ZQF + "CONnn") and
// scripts reach them so.
#pragma once

namespace accounting {

void register_ledger_reports();

}  // namespace accounting
