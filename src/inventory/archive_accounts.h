// The counter-accounts of the inventory archive's voucher: the dialog
// "Indique asiento y códigos contables" offers the last ones used (CTA_ENT,
// CTA_SAL, CTA_AJ of the company settings ZQWOR10) and saves the accepted
// ones back there.
#pragma once

#include <optional>
#include <string>

namespace inventory {

struct CounterAccounts {
  std::string entries, exits, adjustments;  // 20 characters each
};

// The accounts the settings hold (blank when there is no record).
CounterAccounts saved_counter_accounts();
// Saves them into the settings' one record (appended when the table is
// empty); false after telling why when the write failed.
[[nodiscard]] bool save_counter_accounts(const CounterAccounts& a);

// The dialog; nullopt when cancelled. Each account must not be a group
// account (VVALIN); F4 lists the chart.
std::optional<CounterAccounts> ask_counter_accounts(const CounterAccounts& offered);

}  // namespace inventory
