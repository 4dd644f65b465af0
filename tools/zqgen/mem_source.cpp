/*
 * Parses the text of a memory-variable source into a list of variables, in line order. Blank lines
 * and "#" lines are skipped. On every other line, the name runs up to the first space, the next
 * character is the type, and the value starts two characters after the space. Any failure throws
 * std::runtime_error prefixed with "file:line: ".
 */
#include "mem_source.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "xbase/codepage.h"

namespace zqgen {

std::vector<xb::MemVar> parse_mem_source(const std::string& text, const std::string& file) {
  std::vector<xb::MemVar> vars;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    auto fail = [&](const std::string& why) { throw std::runtime_error(file + ":" + std::to_string(n) + ": " + why); };
    const size_t name_end = line.find(' ', start);
    // "X C" (size 3, space at 1) passes with an empty value, while "X " fails because it has no
    // type character.
    if (name_end == std::string::npos || name_end + 2 > line.size()) fail("se espera NOMBRE TIPO valor");
    const std::string name = line.substr(start, name_end - start);
    if (name.size() > 10) fail("el nombre " + name + " tiene más de 10 caracteres");
    const char type = line[name_end + 1];
    // The value starts one character past the type, so "NAME C" alone gives an empty value, which
    // for C is an empty text.
    const std::string value = name_end + 3 <= line.size() ? line.substr(name_end + 3) : std::string();
    if (type == 'C') {
      vars.push_back({name, xb::Value::str(xb::utf8_to_cp1252(value))});
    } else if (type == 'N') {
      char* end = nullptr;
      const double v = std::strtod(value.c_str(), &end);
      // strtod must use up the whole value: "12.5" passes, but "12.5 " or "abc" fails. An empty
      // value is refused explicitly, since strtod would return 0 without reading anything.
      if (value.empty() || *end != '\0') fail("número no válido: " + value);
      vars.push_back({name, xb::Value::num(v)});
    } else if (type == 'L' && (value == "T" || value == "F")) {
      vars.push_back({name, xb::Value::logical(value == "T")});
    } else {
      fail("tipo o valor no válido");
    }
  }
  return vars;
}

}  // namespace zqgen
