// The directory's routines that the program's screens and scripts call by
// name beside the grid's actions: the third party card ZQGETDIR, the
// identity pick list PUTOTRSDLG and the check-digit pass VALIDADV01.
#pragma once

namespace dbf {
class WorkArea;
}

namespace cards {

// The directory a pass works on: the normalisation screen's DirecTmp when
// open, else the directory of the core tables; nullptr when neither is.
dbf::WorkArea* directory_for_pass();

// VALIDADV01: cleans every record of that directory (check digit of legal
// persons' NITs included); the number of records changed, or -1 when no
// directory is open. A pass stopped by a record in use is said: running
// it again finishes it.
long VALIDADV01();

void register_directory_routines_by_name();

}  // namespace cards
