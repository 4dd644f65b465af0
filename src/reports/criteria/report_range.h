// The range of a report's key: the "Desde"/"Hasta" dialog, the positioning
// of the current table at the start of the range, and the selection of
// records by a pattern ("1.1*"). Everything goes through the public report
// variables: OBJETOS, BLANCOS, PREFIJO, RGO_FECHA and CONDICION in;
// INICIO, FINAL, MAXIMO, SUBTIT2, POR_IMAGEN, I_CAMPO, LCANCSELE and SALIR
// out. A pattern filter names the variable INICIO, never its text, so a
// typed value is only ever compared.
#pragma once

#include <string>

#include "xbase/value.h"

namespace kit {
class Dialog;
}

namespace reports {

// Asks the range (unless `skip_dialog` or OAP99:lNoParar) and positions the
// current table on its start. False when the user gave up, or when no
// record matches a pattern; scripts read the same answer in LCANCSELE.
[[nodiscard]] bool ZQRANGO(bool skip_dialog = false);

// Filters the current table on the records whose key matches INICIO.
// False, said and with LCANCSELE and SALIR set, when none does.
[[nodiscard]] bool ZQSELIMA();

// Whether the current record's key field (named by I_CAMPO) matches the
// pattern over as many characters as the pattern has; a pattern holding
// "*" is trimmed first.
bool ES_IMAGEN(const std::string& pattern);

// A code range pair: an upper value "=" becomes the lower one (returned);
// unless the last key was Up, a non-empty upper value below the lower one
// is refused (false).
bool VALMAYOR(const std::string& lower, std::string& upper);

// Ends the range dialog: LCANCSELE and, when cancelled, _EXIT.
void FINDLGRANG(bool cancelled, kit::Dialog& dialog);

// The price field of the stock listing is editable with the second choice.
bool ACTIVAOGET3(int choice);

// The scripted parts of the priced stock listing, by the report's key.
std::string priced_stock_parts(const std::string& report_key);

}  // namespace reports
