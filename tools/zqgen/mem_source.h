// Memory-variable file sources: the readable text form in which install/
// keeps the .MEM files of the program folder (print form layouts).
//
// A source file is named after the file it makes plus ".vars"
// ("FACT_NOR.MEM.vars" makes "FACT_NOR.MEM"). It is UTF-8 text, one
// variable a line, in file order; "#" starts a comment line and blank lines
// are ignored:
//
//   NAME C text up to the end of the line    a text (converted to CP1252)
//   NAME N 12.5                              a number
//   NAME L T                                 a logical (T or F)
//
// A line that does not parse is an error naming the file and line.
#pragma once

#include <string>
#include <vector>

#include "xbase/mem_file.h"

namespace zqgen {

std::vector<xb::MemVar> parse_mem_source(const std::string& text, const std::string& file);

}  // namespace zqgen
