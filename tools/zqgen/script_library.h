// The script library of the program folder: "ZQFuente.dbf" (NOMBRE C 12,
// BEGIN N 10, LENGTH N 10, index "ZQFUENTE.CDX" on NOMBRE) and the raw text
// file "ZQFuente.dbt" that holds every script one after another, each row
// giving its script's offset (from 0) and length in bytes.
//
// Sources: a folder of readable scripts, one file "<NAME>.zqs" per script
// (UTF-8, any line ends). A script's text is converted to CP1252 with its
// lines ended by CR LF, as the script runner splits them; the name is the
// file name without ".zqs", upper case, a plain name of at most 12
// characters. Scripts are packed in name order.
#pragma once

#include <string>

namespace zqgen {

// The text with every line ended by CR LF (whatever ended it before), as
// the script runner splits a script.
std::string crlf_lines(const std::string& text);

// Fills the empty ZQFuente.dbf already written into `out_dir` (its table
// source gives the structure), builds ZQFUENTE.CDX and writes ZQFuente.dbt
// from the scripts in `scripts_dir`. Throws SourceError naming the file for
// a bad name or a missing table. Needs the runtime and the engine started.
void pack_script_library(const std::string& scripts_dir, const std::string& out_dir);

}  // namespace zqgen
