// The tables of the program folder that the start-up reads or makes: the
// empty invoice-definition table recreated at each start, the special
// customers' table, the printer-code table, the company catalogue left open
// as CONTROL and the terminal's printer table.
//
// Opens go through DBUSEAREA, so a table that will not open reaches the
// error handler (retry, or go on without it); everything opened here for a
// read is closed again and the selected work area is kept.
#pragma once

#include <string>
#include <vector>

#include "shell/special_customer.h"
#include "xbase/value.h"

namespace shell {

// Opens `file` shared in a new area under `alias` through DBUSEAREA and
// returns the area (which is then selected), or 0 when it did not open and
// the error handler let the program go on.
int open_shared_table(const std::string& file, const std::string& alias);

// "ZQdeffac.org", one field LINEA C 250, made empty. Left alone while
// another terminal has it open.
void recreate_deffac();

// The rows of "zqTpClie.dbf" in file order, the table created first when
// missing (CLIENTE C 40, ACTIVO L 1, LADLL C 12).
std::vector<ClienteRow> read_special_customers();

// {CODCHAR, TYPE} of every record of "CODCHAR.DBF", in file order.
xb::Value load_printer_codes();

// Opens "ZQCTL.ORG" shared under the alias CONTROL (left open; already open:
// nothing).
void open_company_catalogue();

// From the current record of `folder` + "ZQINS.ORG": R1 := RAYA1,
// R2 := RAYA2, COMPRIME/EXPANDE from IMPRESOR, CONTROL1/CONTROL2 from
// IMPREFAC, CONTROL3/CONTROL4 from IMPRELET (characters 1-4 and 5-8; four
// blanks for a field the table lacks). No table: nothing changes.
void read_printer_table(const std::string& folder);

}  // namespace shell
