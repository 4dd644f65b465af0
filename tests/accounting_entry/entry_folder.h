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

}  // namespace entrytest
