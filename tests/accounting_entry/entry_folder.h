// The journal entry's side of the scratch company of the ledger tests: the
// document counters, the pending journal open as the entry opens it, and a
// voucher typed into the terminal's buffer line by line.
#pragma once

#include <string>
#include <vector>

#include "accounting/ledger_folder.h"

namespace entrytest {

// The 22 document counters of EMP, each at "00000001".
void add_counters();
// The pending journal shared under PENDIENTE (its index built when
// missing), with the record image of its line and the work buffer.
void open_entry();
void close_entry();

struct TypedLine {
  std::string code;
  std::string party = "00012";
  double amount = 0;
};
// Types the header and stores each line as leaving its due date would.
void type_voucher(const std::string& type, const std::vector<TypedLine>& lines);

// The second terminal: saves one balanced "NT" voucher in FOLDER/EMP.
int save_as_second_terminal(const std::string& folder);

// The pending voucher NT00000009 of 100.00 on 1.1.05.05 against -100.00
// on 4.1.35.05 (the chart must hold both accounts).
void add_pending_voucher(ledgertest::LedgerFolder& f);

// A save in FOLDER/EMP killed at its `kill_at`-th file write: `how` "new"
// saves a new "NT" voucher of 1000.00 against -1000.00; "change" changes
// NT00000009 by adding 25.00 on 1.1.10.05 against -25.00 on 4.1.35.05;
// "delete" deletes NT00000009 as the pending list's Eliminar does.
// With `kill_at` 0 nothing is killed and the count of the save's writes is
// written to FOLDER/writes. Returns 0 when the save went through.
int save_killed_at_write(const std::string& folder, int kill_at, const std::string& how);

// A new "NT" voucher of 1000.00 against -1000.00 saved in FOLDER/EMP, then
// the power cut as soon as the save is told (power_cut.h): what no sync put
// on the disk of the counters and the pending journal is lost, and the
// process dies. With `how` "counter-sync-fails" the first sync of the
// counters fails as a failing disk's would. Writes to FOLDER/told "1" when
// the save was told done, "0" otherwise, before the cut.
int save_then_power_cut(const std::string& folder, const std::string& how);

}  // namespace entrytest
