#include "shell/fatal_start.h"

#include <cstdio>

#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace shell {

void show_by_name(std::string_view routine, xb::Args args) {
  if (xb::function_exists(routine)) {
    xb::call_function(routine, args);
    return;
  }
  std::string text = xb::cp1252_to_utf8(xb::arg(args, 0).s());
  std::fprintf(stderr, "%s\n", text.c_str());
}

void end_start(std::string_view routine, xb::Args args) {
  xb::declare_public("LERRORINIC", xb::Value::logical(true), true);
  show_by_name(routine, std::move(args));
  throw xb::QuitRequest{1};
}

}  // namespace shell
