// The SET state of the runtime: one process-wide record of the xBase SET
// switches that the evaluator, the standard functions and the table engine
// read. Defaults are the program's: dates "dd-mm-yyyy" with four-digit years,
// EPOCH 1980, EXACT off, DECIMALS 2, deleted records hidden.
#pragma once

#include <string>

namespace xb {

struct Settings {
  bool exact = false;          // SET EXACT: "=" compares whole strings
  bool fixed = false;          // SET FIXED: show `decimals` decimals always
  int decimals = 2;            // SET DECIMALS
  int epoch = 1980;            // SET EPOCH: two-digit years fall in [epoch, epoch+99]
  bool century = true;         // SET CENTURY
  std::string date_format = "dd-mm-yyyy";  // SET DATE FORMAT
  bool deleted = true;         // SET DELETED: hide deleted records
  bool softseek = false;       // SET SOFTSEEK
  bool exclusive = false;      // SET EXCLUSIVE: default open mode
  bool confirm = false;        // SET CONFIRM
  bool escape = true;          // SET ESCAPE
  bool bell = false;           // SET BELL
  bool unique = false;         // SET UNIQUE: default for new orders
  bool optimize = true;        // SET OPTIMIZE
  std::string default_path;    // SET DEFAULT TO
  std::string path;            // SET PATH TO
};

// The one Settings record of the process.
Settings& settings();

}  // namespace xb
