// The printers this machine knows (through Qt's printer information) and
// its default printer, as CP1252 names.
#pragma once

#include <string>
#include <vector>

namespace kit {

std::vector<std::string> printer_names();
// Empty when the machine has no default printer.
std::string default_printer_name();

}  // namespace kit
