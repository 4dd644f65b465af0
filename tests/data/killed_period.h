// A new period's making killed at one of its writes: run as
// `test_data --make-period-killed FOLDER K`, the program enters the sample
// company of FOLDER (a copy of the program folder) in January and makes
// February, killing itself at its K-th file write. With K = 0 it makes it
// whole and writes the number of writes it made into FOLDER/writes.
#pragma once

#include <string>

namespace datatest {

int make_period_killed_at_write(const std::string& folder, int kill_at);

}  // namespace datatest
