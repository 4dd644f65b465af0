// The print formats of the running option: SELECFRM lets the terminal pick
// one of the formats listed for the option in "ZQlista.dbf" (program
// folder) and remembers the choice per terminal in "Qlvformt.dbf" (company
// folder), then runs the format's script "ZQ" + format + ".XF". BROWSEFRM
// lists the formats, AGREGAFRM adds or changes one, BUSCAFRM looks a name
// up in the statement-format list.
//
// Both tables are created, with their index bags, when missing. A format
// name becomes part of a script name, so it holds only letters, digits and
// "_": a typed name with anything else is refused with a message, and a
// stored one is never run.
#pragma once

#include <string>

#include "xbase/value.h"

namespace ui {

// True when `name` (trimmed) is a non-empty run of letters, digits, "_".
bool valid_format_name(const std::string& name);
inline constexpr const char* kBadFormatName =
    "El nombre del formato sólo admite letras, dígitos y \"_\" (sin espacios).";

// Opens (creating when missing) the format list as LISTA and the chosen
// formats as QLVFORMT; each returns its area.
int open_format_list();
int open_chosen_formats();

// SELECFRM: the format chosen (also OAP99:cFormato), empty when none.
std::string SELECFRM();
// BROWSEFRM over LISTA for the option code `module`: the format current
// when leaving, written to QLVFORMT for this terminal.
std::string BROWSEFRM(const std::string& module);
// AGREGAFRM: mode "N" appends, "M" changes the current row. True when saved.
bool AGREGAFRM(const std::string& mode, const std::string& module);
bool BUSCAFRM(std::string& name, std::string& description);

void register_print_format_functions();

}  // namespace ui
