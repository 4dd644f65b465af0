// zqtool eval EXPR: evaluates one expression under the program's defaults and
// prints one line (see value_text.h), or "ERROR <description>" and exit code 1.
// The table engine's functions are there as in the program (DBUSEAREA,
// RECNO, fields by name), working on the current folder.
#include <cstdio>
#include <string>

#include "command.h"
#include "dbf/engine.h"
#include "value_text.h"
#include "xbase/eval.h"
#include "xbase/runtime.h"
#include "xbase/settings.h"

namespace zqtool {

void apply_program_defaults() {
  xb::init_runtime();
  dbf::init_engine();
  xb::Settings& s = xb::settings();
  s.date_format = "dd-mm-yyyy";
  s.century = true;
  s.epoch = 1980;
  s.exact = false;
  s.decimals = 2;
}

namespace {

int eval_command(int argc, char** argv) {
  if (argc < 1) {
    std::fprintf(stderr, "uso: zqtool eval EXPR\n");
    return 2;
  }
  std::string text;
  for (int i = 0; i < argc; ++i) {
    if (i) text += ' ';
    text += argv[i];
  }
  apply_program_defaults();
  std::string failure;
  xb::set_error_handler([&](xb::Error& e) {
    if (failure.empty()) failure = e.description.empty() ? std::string("error") : e.description;
    return xb::ErrorAction::Quit;
  });
  try {
    xb::Value v = xb::eval(xb::utf8_to_cp1252(text));
    std::printf("%s\n", value_line(v).c_str());
    return 0;
  } catch (const xb::QuitRequest&) {
  } catch (const xb::BreakSignal&) {
    failure = "BREAK fuera de una secuencia";
  }
  std::printf("ERROR %s\n", xb::cp1252_to_utf8(failure).c_str());
  return 1;
}

const CommandRegistration kEval("eval", "eval EXPR", eval_command);

}  // namespace
}  // namespace zqtool
