// Splits a line of a kit text file (templates, scenarios) into fields:
// blanks separate, "double quotes" hold blanks ("" is a quote), # starts a
// comment outside quotes. False when a quote is left open.
#pragma once

#include <string>
#include <vector>

namespace kit::detail {

bool split_fields(const std::string& line, std::vector<std::string>& out);

}  // namespace kit::detail
