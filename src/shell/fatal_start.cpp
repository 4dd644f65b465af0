#include "shell/fatal_start.h"

#include <cstdio>

#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace shell {

namespace {

constexpr const char* kFatalTitle = "Error grave.....";
constexpr const char* kEnding = "El programa terminará su ejecución.";

// Standard error gets every fatal message, also when a window showed it: a
// start from a terminal or a service log must say why it ended.
void to_stderr(const std::string& cp1252) {
  std::string text = xb::cp1252_to_utf8(cp1252);
  std::string clean;
  for (char c : text)
    if (c != '\r') clean += c;
  std::fprintf(stderr, "%s\n", clean.c_str());
  std::fflush(stderr);
}

}  // namespace

void show_by_name(std::string_view routine, xb::Args args) {
  if (xb::function_exists(routine)) {
    xb::call_function(routine, args);
    return;
  }
  to_stderr(xb::arg(args, 0).s());
}

void end_start(std::string_view routine, xb::Args args) {
  xb::declare_public("LERRORINIC", xb::Value::logical(true), true);
  if (xb::function_exists(routine)) {
    std::string text = xb::arg(args, 0).s();
    if (routine == "ALERT")  // its lines are separated by ";"
      for (char& c : text)
        if (c == ';') c = '\n';
    to_stderr(text);
  }
  show_by_name(routine, std::move(args));
  throw xb::QuitRequest{1};
}

std::string start_fault_message(const StartFileFault& fault) {
  return "No se puede iniciar el programa.\r\n\r\n" + fault.what + " \"" + fault.file + "\" no se puede usar:\r\n" +
         fault.reason +
         "\r\n\r\nNo se modificó ningún archivo. Corrija o restaure el archivo y vuelva a intentarlo.\r\n" + kEnding;
}

void end_start_on_fault(const StartFileFault& fault) {
  end_start("MSGSTOP", {xb::Value::str(start_fault_message(fault)), xb::Value::str(kFatalTitle)});
}

std::string unhandled_error_message(const xb::Error& e) {
  std::string text = "El programa no puede continuar:\r\n" + e.description;
  if (!e.filename.empty() && e.description.find(e.filename) == std::string::npos) text += " (" + e.filename + ")";
  if (!e.operation.empty()) text += "\r\nOperación: " + e.operation;
  return text + "\r\n\r\n" + kEnding;
}

}  // namespace shell
