// Names a user types for a file the program writes for him (a report sent
// "A archivo", the PDF of a report): the rule every such name keeps.
//
// The name is a plain file name (no folder part, no drive, no ".."), the
// file goes in the terminal's folder (the company folder + USER), and the
// name is never of a kind the program or a company keeps there or anywhere
// (tables, index bags, memos, memory files, scripts, templates, settings):
// a typed name can therefore neither reach another folder nor turn a file
// the program reads into report text. An existing file is replaced only
// after the user says so.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The terminal's folder: G_CAMINO + USER (the company folder itself when
// USER is empty).
std::string terminal_folder();

// What the program keeps under a name of this kind ("una tabla", "un
// índice", "un memo", "un archivo de memoria", "un guion", "una plantilla",
// "un archivo de configuración"), by its extension; "" for any other name.
std::string kept_file_kind(std::string_view name);

// Why `name` (as typed, blanks around it ignored) cannot name an output
// file, in Spanish; "" when it can.
std::string output_name_problem(std::string_view name);

// Why the output file at `path` (the spool file an output script named,
// whatever script it was) cannot be written: it lies outside the
// terminal's folder or has a name output_name_problem refuses. "" when it
// can.
std::string output_file_problem(const std::string& path);

// Whether the file at `path` may be written: true when there is none, else
// the answer to the question whether to replace it (shown as `shown`).
bool may_replace(const std::string& path, const std::string& shown);

}  // namespace common
