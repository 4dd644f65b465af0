// zqtool run FILE: runs a text file of expression lines, one per line, in
// order, as a script does. Blank lines and comment lines ("*", "//", "&&",
// "NOTE") are skipped; a line "? expr" prints the value as `zqtool eval`
// does. The first error prints "ERROR línea N: <description>" and ends the
// run with exit code 1.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "command.h"
#include "value_text.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace zqtool {
namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool is_comment(const std::string& line) {
  if (line[0] == '*') return true;
  if (line.compare(0, 2, "//") == 0 || line.compare(0, 2, "&&") == 0) return true;
  std::string head = xb::upper_name(line.substr(0, 5));
  return head == "NOTE" || head == "NOTE ";
}

int run_command(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "uso: zqtool run FICHERO\n");
    return 2;
  }
  std::ifstream in(argv[0], std::ios::binary);
  if (!in) {
    std::printf("ERROR No se puede abrir %s\n", argv[0]);
    return 1;
  }
  apply_program_defaults();
  std::string failure;
  int line_no = 0;
  xb::set_error_handler([&](xb::Error& e) {
    if (failure.empty()) failure = e.description.empty() ? std::string("error") : e.description;
    return xb::ErrorAction::Quit;
  });
  xb::PrivateFrame frame("ZQTOOL_RUN");
  std::string raw;
  try {
    while (std::getline(in, raw)) {
      ++line_no;
      frame.set_line(line_no);
      std::string line = trim(xb::utf8_to_cp1252(raw));
      if (line.empty() || is_comment(line)) continue;
      if (line[0] == '?') {
        xb::Value v = xb::eval(line.substr(1));
        std::printf("%s\n", value_line(v).c_str());
      } else {
        xb::eval(line);
      }
    }
    return 0;
  } catch (const xb::QuitRequest&) {
  } catch (const xb::BreakSignal&) {
    failure = "BREAK fuera de una secuencia";
  }
  std::string message = "ERROR línea " + std::to_string(line_no) + ": " + failure;
  std::printf("%s\n", xb::cp1252_to_utf8(message).c_str());
  return 1;
}

const CommandRegistration kRun("run", "run FICHERO", run_command);

}  // namespace
}  // namespace zqtool
