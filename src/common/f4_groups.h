// Which lookup list F4 opens for an entry field: a pure decision over the
// field's variable and what is running, so every rule can be tested alone.
//
// Groups: "G1" chart of accounts (or bank accounts), "G2" items, "G3"
// directory, "G4" receivable/payable cards or departments, "G5" customers,
// suppliers or departments by directory key, "G6" abbreviations, "OTRO" a
// list described in the process-wide store. "" means no lookup.
#pragma once

#include <string>

namespace common {

struct F4Context {
  std::string group;           // group given by the caller or the mask ("" none)
  std::string var;             // variable edited, upper case
  std::string area;            // G_APL
  int option = 0;              // OPCION, the running option's number
  std::string xapl;            // XAPL
  bool range_dialog = false;   // the report range dialog (ZQRANGO) is running
  bool bills_dialog = false;   // the bills-of-exchange dialog (PANGIRO) is running
  bool posting = false;        // ZQINV47 or ZQGES47 installed the handler
  std::string index_key;       // key expression of the current order (range dialog)
  std::string card_kind;       // M_APLICA (range dialog)
};

// True for the variables that can have a lookup at all.
bool is_lookup_variable(const std::string& var);

// The group, or "" for none.
std::string f4_group(const F4Context& c);

// Number of the group's script ("ZQdetg" + n + ".ZQ"): 1..6, 0 for "OTRO".
int f4_group_number(const std::string& group);

}  // namespace common
