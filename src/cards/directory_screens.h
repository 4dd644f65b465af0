// The directory grid's search, display and list actions (the names the
// text-form screens build with the area code "DIR"). They act on the
// table the grid shows: the third party directory, or the fixed-asset,
// security-key or financial-index table when the caller raised the screen
// flag mPantAcF, mPantSeg or mPantAnFi.
#pragma once

#include <string>

namespace cards {

// Asks a key ("Código a buscar"; fixed assets "Código del Activo a buscar")
// until the table holds it or the user gives up; the table then stands on
// the record found. True when one was found.
bool ZQBUSDIR();
// Shows the current record in its layout ("ZQDIR.PAN" and the others),
// read only.
void ZQDISDIR();
// The list of the table by key through the report runner (output, range,
// spool and viewer), one line a record.
void ZQLSTDIR();

// The list's heading for the screen kind in force.
std::string directory_list_heading();

void register_directory_screen_routines();

}  // namespace cards
