// The core set of company tables and the company caption.
//
// The core set is what every option expects open under fixed aliases: the
// chart and cards (ZQMAE as MAESTRO), the names (ZQNOM as NOMBRE), the
// directory (ZQDIR as DIREC) and the program folder's abbreviations
// dictionary (ZQWOR09.ORG as DICDAT), each with its index bags. Paths come
// from the table-path publics of the catalogue (G_CAMINO + the file name
// until it has run). Opening goes through DBUSE, so a missing bag is built
// from its key instead of failing.
#pragma once

#include <string>

namespace dbf {
class WorkArea;
}

namespace common {

// Clears the script line caches, closes every table and opens the core set;
// true when all four opened. Clears the table layer's failure flag.
bool ZQABRE();
// The abbreviations dictionary under DICDAT: the area that holds it, else
// the program folder's ZQWOR09.ORG opened in a new area on its KEY order
// (built when its bag is missing); the caller's area stays selected.
// nullptr when the dictionary cannot be opened: the texts read blank.
dbf::WorkArea* abbreviation_dictionary();
// The reindex entry of the running area (G_APL): asks (unless `skip`),
// closes everything, runs "ZQNTX" + G_APL and reopens the core set. False
// when the user declined: then every table stays as it was.
bool ZQRENTX(bool skip = true);
// ZQRENTX for the directory area.
bool ZQDIR61(bool skip = true);
// Runs the installation's script "ZQdir41.ZQ" afresh (VZQDT cleared).
void ZQDIR41();
// Company and period on the main window's toolbar.
void ZQBOX();
// A period as the toolbar shows it: "Saldos Iniciales" for "00", "Cierre
// Ejercicio" for "13" and above, else the month's name (without the blanks
// that pad it to 10 characters elsewhere: the bar has little room), then
// " " + the year of `fecha_ini` (today's when 0) + " [" + period + "]".
std::string period_caption(const std::string& period, int32_t fecha_ini);
// period_caption of G_PERIODO and G_FECHAINI.
std::string period_text();
// Makes sure G_FECHAINI holds a date (today otherwise).
void PANTALLINI();

}  // namespace common
