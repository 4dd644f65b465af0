// The statement format editor: the balance-sheet and profit-and-loss
// formats a user defines line by line (statement_format_files.h keeps their
// files), for the company or consolidated over the companies of the
// catalogue.
#pragma once

#include <optional>
#include <string>

namespace accounting {

// "Definición de": "Balance General" or "Ganancias y Pérdidas", then the
// editor over the company's list of that kind.
void ZQCON68();
// The editor over the list in LISBAL, of the kind BALANCE and
// CONSOLIDACION say: asks a name, edits, modifies or deletes its definition.
void ZQDEFBAL();
// "Nombre del Formato": the name typed (upper case), or chosen from the
// list in area `list` when left empty; nothing after Cancelar (LCANCSELE
// set).
std::optional<std::string> PEDIR_NOMBRE(int list, const std::string& proposed);
// The grid of the format's lines, over the editing copy (alias BUFFER).
void BROWDEF1(const std::string& title);
// The company picker of a consolidated line: MDIRECTORIO takes the chosen
// company's folder. False when none was chosen.
bool BUSCAEMP1();
// A line's account: fills the line's text from the chart (the name and 15
// blanks) when the code, without its sign, is an accounting card; an empty
// code opens the account lookup.
bool CVALDEF();
// A consolidated line's folder: only a company of the catalogue whose
// folder holds its chart; an empty one opens the company picker. A folder
// refused is emptied.
bool CVALDIR();
// "Definición de" the consolidated statements, then the editor over the
// consolidated list of that kind.
void ZQINI41();

void register_statement_format_editor();

}  // namespace accounting
