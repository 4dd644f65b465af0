// The file a report is written to when the user sends it "A archivo".
//
// The typed name keeps the rule of every typed output name
// (common/output_names.h): a plain name, never one of a kind the program
// or a company keeps, written in the terminal's folder; an existing file
// is replaced only after a question. The runner holds any output script to
// the same place (common::output_file_problem), so an installation's or a
// company's script cannot send a report over the users table or out of
// the company.
#pragma once

#include <string>

namespace reports {

// ARCHINFORME: asks "Nombre del archivo:" in the prompt "Informe a un
// archivo" until the name keeps the rule (a refused name is told and asked
// again) and, for an existing file, the user agreed to replace it. The
// path of the file in the terminal's folder, or "" when the user gave up.
std::string ARCHINFORME();

}  // namespace reports
